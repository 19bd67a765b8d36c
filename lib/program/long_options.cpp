// halto - the standard --help and --version options.
#include "long_options.h"

#include <getopt.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "version_etc.h"

// Answers a lone --help or --version through getopt_long, then resets getopt's global state for
// the caller's own scan.
static const struct option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    {nullptr, 0, nullptr, 0},
};

void parse_long_options(int argc, char **argv, const char *command_name, const char *package,
                        const char *version, void (*usage_func)(int), ...) {
  int saved_opterr = opterr;
  // Silences getopt_long here, so that an unknown option is left for the caller's scan to report.
  opterr = 0;
  if (argc == 2) {
    switch (getopt_long(argc, argv, "+", long_options, nullptr)) {
      case 'h':
        usage_func(0);
        break;
      case 'v': {
        va_list authors;
        va_start(authors, usage_func);
        version_etc_va(stdout, command_name, package, version, authors);
        va_end(authors);
        exit(0);
      }
      default:
        break;
    }
  }
  opterr = saved_opterr;
  // Zero rather than 1 makes glibc's getopt reinitialise its hidden scan state, including the
  // ordering that "+" chose.
  optind = 0;
}
