// halto - the help text and the hint on wrong usage.
#include "usage.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "messages.h"
#include "progname.h"
#include "settings.h"

// The info manual's node for this program is its own name with this suffix.
static constexpr char node_suffix[] = " invocation";

// TRANSLATORS: %s is the program's name; the address is where translators report problems.
static constexpr char translation_line[] = gettext_noop(
    "Report %s translation bugs to <https://toolrack.orvane.example/translation/>\n");
static_assert(text_holds(translation_line, translation_teams_page));

void usage(int status) {
  if (status != 0) {
    // TRANSLATORS: %s is the name the program was started under.
    fprintf(stderr, translate("Try '%s --help' for more information.\n"), invocation_name);
    exit(status);
  }
  // TRANSLATORS: both %s are the name the program was started under. Keep 's', 'm', 'h' and
  // 'd': they are what the user types.
  printf(translate("Usage: %s NUMBER[SUFFIX]...\n"
                   "  or:  %s OPTION\n"
                   "Pause for NUMBER seconds.  SUFFIX may be 's' for seconds (the default),\n"
                   "'m' for minutes, 'h' for hours or 'd' for days.  Unlike most implementations\n"
                   "that require NUMBER be an integer, here NUMBER may be an arbitrary floating\n"
                   "point number.  Given two or more arguments, pause for the amount of time\n"
                   "specified by the sum of their values.\n"
                   "\n"),
         invocation_name, invocation_name);
  fputs_unlocked(translate("      --help     display this help and exit\n"), stdout);
  fputs_unlocked(translate("      --version  output version information and exit\n"), stdout);
  // TRANSLATORS: the first %s is the package's name, the second its web address.
  printf(translate("\n%s online help: <%s>\n"), package_title, package_home_page);
  const char *messages_locale = setlocale(LC_MESSAGES, nullptr);
  if (messages_locale != nullptr && strncmp(messages_locale, "en_", 3) != 0)
    printf(translate(translation_line), program_title);
  // TRANSLATORS: %s%s is a web address: the package's site and the program's page on it.
  printf(translate("Full documentation at: <%s%s>\n"), package_home_page, program_title);
  // TRANSLATORS: %s%s is the name of the manual's node, such as "halto invocation".
  printf(translate("or available locally via: info '(toolrack) %s%s'\n"), program_title,
         node_suffix);
  exit(0);
}
