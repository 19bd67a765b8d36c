// halto tests - the texts the command writes in the C locale, as the tests expect them.
#include "expected_texts.h"

#include "settings.h"
#include "subprocess.h"

std::string try_help(const std::string &name) {
  return "Try '" + name + " --help' for more information.\n";
}

// For the letter x the second form reads "halto: invalid option -- 'x'".
std::string invalid_option(char letter, const std::string &argv0) {
  if (halto_on_musl) return argv0 + ": unrecognized option: " + letter + "\n";
  return argv0 + ": invalid option -- '" + letter + "'\n";
}

std::string quoted_without_locale(const std::string &text) {
  if (halto_on_musl) return "\u2018" + text + "\u2019";
  return "'" + text + "'";
}

// `quoted` goes in as it stands, so the caller supplies its quotation marks, for instance through
// quoted_without_locale. The usage hint follows with the same program name.
std::string invalid_interval(const std::string &quoted, const std::string &name) {
  return name + ": invalid time interval " + quoted + "\n" + try_help(name);
}

// Only the two usage lines vary with `name`; the remaining lines say halto however the program was
// started. The conditional needs its parentheses because + binds tighter than ?:, and without them
// the text built so far would become the condition.
std::string help_text(const std::string &name, bool translation_line) {
  return "Usage: " + name + " NUMBER[SUFFIX]...\n"
         "  or:  " + name + " OPTION\n"
         "Pause for NUMBER seconds.  SUFFIX may be 's' for seconds (the default),\n"
         "'m' for minutes, 'h' for hours or 'd' for days.  Unlike most implementations\n"
         "that require NUMBER be an integer, here NUMBER may be an arbitrary floating\n"
         "point number.  Given two or more arguments, pause for the amount of time\n"
         "specified by the sum of their values.\n"
         "\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Orvane toolrack online help: <https://toolrack.orvane.example/>\n" +
         (translation_line
              ? "Report halto translation bugs to <https://toolrack.orvane.example/translation/>\n"
              : "") +
         "Full documentation at: <https://toolrack.orvane.example/halto>\n"
         "or available locally via: info '(toolrack) halto invocation'\n";
}

// The notice is kept apart from the banner so that a test can also expect it on its own.
std::string copyright_and_licence() {
  return "Copyright (C) " + std::to_string(copyright_year) + " the Orvane toolrack authors\n"
         "License MIT: <https://toolrack.orvane.example/licence/>.\n"
         "You may use, copy, change and share this software under its terms.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string version_banner() {
  // Starting from a std::string makes each + a concatenation, which two plain character pointers
  // would not allow. The notice ends in a newline, so the "\n" after it leaves one blank line
  // before the authors.
  return std::string("halto (Orvane toolrack) ") + package_version + "\n" +
         copyright_and_licence() +
         "\n"
         "Written by Mira Castellan and Tomas Lindqvist.\n";
}
