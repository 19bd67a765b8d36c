// halto tests - the width of a line of UTF-8 text as a terminal shows it.
#include "display_columns.h"

#include <locale.h>
#include <stdlib.h>
#include <wchar.h>

#include <algorithm>
#include <sstream>

int columns(const std::string &line) {
  setenv("LOCPATH", HALTO_TEST_LOCALES, 1);
  // The name is copied because a later setlocale call may overwrite the string it returned.
  const std::string previous = setlocale(LC_CTYPE, nullptr);
  if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr) return -1;
  mbstate_t state{};
  int total = 0;
  for (size_t at = 0; at < line.size() && total >= 0;) {
    wchar_t character;
    size_t length = mbrtowc(&character, line.data() + at, line.size() - at, &state);
    // mbrtowc reports invalid or incomplete input as huge size_t values, so one comparison catches
    // both; a null character gives length 0 and is refused too.
    int width = length == 0 || length > line.size() - at ? -1 : wcwidth(character);
    // A total of -1 ends the loop before the oversized step in `at` is used.
    total = width < 0 ? -1 : total + width;
    at += length;
  }
  setlocale(LC_CTYPE, previous.c_str());
  return total;
}

int widest_line(const std::string &text) {
  // Text without lines gives 0.
  int widest = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    int width = columns(line);
    if (width < 0) return -1;
    widest = std::max(widest, width);
  }
  return widest;
}
