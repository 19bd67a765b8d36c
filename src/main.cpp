// halto - wait for the sum of the time intervals named on the command line.
#include <errno.h>
#include <getopt.h>
#include <stdlib.h>

#include "close_stdout.h"
#include "double_arithmetic.h"
#include "error_reporter.h"
#include "long_options.h"
#include "messages.h"
#include "operand.h"
#include "progname.h"
#include "quotearg.h"
#include "settings.h"
#include "usage.h"
#include "xnanosleep.h"

int main(int argc, char **argv) {
  set_program_name(argv[0]);
  // Loading the user's locale is most of what starting costs, and scripts that poll start
  // halto in a loop; a run of valid intervals needs the locale only if its wait or the exit
  // check fails. So the set-up waits for the first step that depends on the locale.
  defer_messages(text_domain, locale_directory);
  atexit(close_stdout);

  // Only an argument that begins with '-' can be an option ("-" and "--" included, which the
  // scan reads as an operand and as the end marker); without one, the scans would find nothing
  // and leave optind at 1. With one, the locale comes first: getopt_long's diagnostics are
  // written in it.
  bool option_like = false;
  for (int i = 1; i < argc; ++i) option_like |= argv[i][0] == '-';
  if (option_like) {
    prepare_messages();
    parse_long_options(argc, argv, program_title, package_title, package_version, usage,
                       first_author, second_author, static_cast<const char *>(nullptr));
    if (getopt_long(argc, argv, "", nullptr, nullptr) != -1) usage(1);
  }
  if (argc == 1) {
    error(0, 0, "%s", translate("missing operand"));
    usage(1);
  }

  double total = 0;
  bool all_valid = true;
  for (int i = optind; i < argc; ++i) {
    double seconds;
    if (interval_seconds(argv[i], &seconds)) {
      total = double_sum(total, seconds);
    } else {
      // TRANSLATORS: %s is the rejected operand, already in quotation marks.
      error(0, 0, translate("invalid time interval %s"), quote(argv[i]));
      all_valid = false;
    }
  }
  if (!all_valid) usage(1);

  if (xnanosleep(total) != 0)
    error(1, errno, "%s", translate("cannot read realtime clock"));
  return 0;
}
