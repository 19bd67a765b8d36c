// halto benchmark - the floor: the least a command of this kind must do at start-up.
//
// It sets the locale, binds the text domain, registers an exit-time check of the standard
// streams, scans the options, converts its operands by the rules of the C locale, waits and
// closes the streams. Its three paths match `halto 0`, `halto --help` and `halto 5x`: the
// help text has the same length as halto's when both run under names of the same length, and
// a bad operand is reported in the locale's quotation marks with the usual hint.
#define _GNU_SOURCE
#include <errno.h>
#include <getopt.h>
#include <langinfo.h>
#include <libintl.h>
#include <locale.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define translate(text) dcgettext(NULL, text, LC_MESSAGES)

// The build gives the folder that halto reads its catalogues from, so that both open the same.
#ifndef LOCALE_DIR
#define LOCALE_DIR "/usr/share/locale"
#endif

static const char *program_name;

// Longer waits are cut to this; the benchmark never asks for one.
static const double longest_wait = 24 * 24 * 60 * 60;

// 744 bytes besides the two program names, as many as halto's help text has.
#define HELP_TEXT \
    "Usage: %s NUMBER[SUFFIX]...\n" \
    "  or:  %s OPTION\n" \
    "Wait for NUMBER seconds, then exit.  SUFFIX is one of 's' (seconds, the\n" \
    "default), 'm' (minutes), 'h' (hours) or 'd' (days).  NUMBER is read as a\n" \
    "floating-point number in the C locale, so it may have a fraction, an exponent\n" \
    "or be written in hexadecimal.  With two or more operands, wait for the sum\n" \
    "of all of them.\n" \
    "\n" \
    "      --help     show this help text and exit\n" \
    "      --version  show the version and exit\n" \
    "\n" \
    "This program is the floor of the halto benchmark: it does what any such\n" \
    "command does when it starts and stops, and nothing more.\n" \
    "Its help text is as long as halto's, so that the cost of printing it is\n" \
    "comparable.  Bad operands are reported in the quotation marks of the\n" \
    "locale, followed by a hint.\n"

static void close_streams(void) {
  bool failed = ferror(stdout) != 0;
  if (fclose(stdout) != 0 || failed) {
    fprintf(stderr, "%s: %s\n", program_name, translate("write error"));
    _exit(1);
  }
  if (fclose(stderr) != 0) _exit(1);
}

static void try_help(void) {
  fprintf(stderr, translate("Try '%s --help' for more information.\n"), program_name);
  exit(1);
}

// Seconds per unit of the suffix at `rest`, or 0 when it is not one suffix letter.
static double suffix_seconds(const char *rest) {
  if (rest[0] == '\0') return 1;
  if (rest[1] != '\0') return 0;
  switch (rest[0]) {
    case 's': return 1;
    case 'm': return 60;
    case 'h': return 60 * 60;
    case 'd': return 60 * 60 * 24;
    default: return 0;
  }
}

int main(int argc, char **argv) {
  program_name = argv[0];
  setlocale(LC_ALL, "");
  bindtextdomain("toolrack", LOCALE_DIR);
  textdomain("toolrack");
  atexit(close_streams);

  static const struct option options[] = {
      {"help", no_argument, NULL, 'h'},
      {"version", no_argument, NULL, 'v'},
      {NULL, 0, NULL, 0},
  };
  int option;
  while ((option = getopt_long(argc, argv, "", options, NULL)) != -1) {
    if (option == 'h') {
      printf(translate(HELP_TEXT), program_name, program_name);
      exit(0);
    }
    if (option == 'v') {
      puts("floor 1");
      exit(0);
    }
    try_help();
  }
  if (optind == argc) {
    fprintf(stderr, "%s: %s\n", program_name, translate("missing operand"));
    try_help();
  }

  locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  if (c_locale == (locale_t)0) return 1;
  bool utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char *opening = utf8 ? "\xe2\x80\x98" : "'";
  const char *closing = utf8 ? "\xe2\x80\x99" : "'";
  double total = 0;
  bool all_valid = true;
  for (int i = optind; i < argc; ++i) {
    char *rest;
    double value = strtod_l(argv[i], &rest, c_locale);
    double multiplier = rest == argv[i] || !(value >= 0) ? 0 : suffix_seconds(rest);
    if (multiplier == 0) {
      fprintf(stderr, "%s: ", program_name);
      fprintf(stderr, translate("invalid time interval %s%s%s"), opening, argv[i], closing);
      fputc('\n', stderr);
      all_valid = false;
    } else {
      total += value * multiplier;
    }
  }
  if (!all_valid) try_help();

  if (total > longest_wait) total = longest_wait;
  time_t seconds = (time_t)total;
  struct timespec wait = {seconds, (long)((total - (double)seconds) * 1e9)};
  while (nanosleep(&wait, &wait) != 0)
    if (errno != EINTR) return 1;
  return 0;
}
