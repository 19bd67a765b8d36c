// halto - wait for the sum of the time intervals named on the command line.
#include <errno.h>
#include <error.h>
#include <getopt.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>

#include "close_stdout.h"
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
  setlocale(LC_ALL, "");
  bindtextdomain(text_domain, locale_directory);
  textdomain(text_domain);
  atexit(close_stdout);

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

  if (xnanosleep(total) != 0)
    error(1, errno, "%s", translate("cannot read realtime clock"));
  return 0;
}
