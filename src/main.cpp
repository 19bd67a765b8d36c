// halto - wait for the sum of the time intervals named on the command line.
#include <errno.h>
#include <getopt.h>
#include <stdlib.h>

#include "close_stdout.h"
#include "error_reporter.h"
#include "long_options.h"
#include "messages.h"
#include "operand.h"
#include "progname.h"
#include "quotearg.h"
#include "settings.h"
#include "usage.h"
#include "xnanosleep.h"

namespace {

// The options, then every operand: each invalid one is reported, and any of them, a missing
// operand or an option other than a sole --help or --version ends the run. Returns the sum.
double checked_total(int argc, char **argv) {
  parse_long_options(argc, argv, program_title, package_title, package_version, usage,
                     first_author, second_author, static_cast<const char *>(nullptr));
  if (getopt_long(argc, argv, "", nullptr, nullptr) != -1) usage(1);

  if (argc == 1) {
    error(0, 0, "%s", translate("missing operand"));
    usage(1);
  }

  double total = 0;
  bool all_valid = true;
  for (int i = optind; i < argc; ++i) {
    double seconds;
    if (interval_seconds(argv[i], &seconds)) {
      total += seconds;
    } else {
      // TRANSLATORS: %s is the rejected operand, already in quotation marks.
      error(0, 0, translate("invalid time interval %s"), quote(argv[i]));
      all_valid = false;
    }
  }
  if (!all_valid) usage(1);
  return total;
}

}  // namespace

int main(int argc, char **argv) {
  set_program_name(argv[0]);

  // Loading the user's locale is most of what starting costs, and scripts that poll start
  // halto in a loop. A run whose every argument is a valid interval prints nothing unless its
  // wait or the exit check fails, so it sets the locale and the catalogue up only then, before
  // the first message is translated; the sum and the wait are the same either way.
  double total;
  bool quiet = sum_of_intervals(argc - 1, argv + 1, &total);
  if (quiet)
    defer_messages(text_domain, locale_directory);
  else
    set_up_messages(text_domain, locale_directory);
  atexit(close_stdout);
  if (!quiet) total = checked_total(argc, argv);

  if (xnanosleep(total) != 0)
    error(1, errno, "%s", translate("cannot read realtime clock"));
  return 0;
}
