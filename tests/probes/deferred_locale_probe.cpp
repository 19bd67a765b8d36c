// halto tests - a program that reads the locale with its set-up put off, as halto starts.
//
// Arguments: STYLE TEXT... quotes each TEXT in the style named STYLE (one of
// quoting_style_args) and prints it on its own line; "charset" alone prints locale_charset().
// Nothing is translated first, so each is the first step that reads the locale. An unknown
// style ends it with status 2.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "close_stdout.h"
#include "locale_charset.h"
#include "messages.h"
#include "progname.h"
#include "quotearg.h"
#include "settings.h"

int main(int argc, char **argv) {
  set_program_name(argv[0]);
  defer_messages(text_domain, locale_directory);
  atexit(close_stdout);
  if (argc < 2) return 2;
  if (argc == 2 && strcmp(argv[1], "charset") == 0) {
    puts(locale_charset());
    return 0;
  }
  int style = 0;
  while (quoting_style_args[style] != nullptr && strcmp(quoting_style_args[style], argv[1]) != 0)
    ++style;
  if (quoting_style_args[style] == nullptr) return 2;
  for (int i = 2; i < argc; ++i) puts(quotearg_style(quoting_style_vals[style], argv[i]));
  return 0;
}
