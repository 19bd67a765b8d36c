// halto tests - the width of a line of UTF-8 text as a terminal shows it.
#ifndef HALTO_TESTS_DISPLAY_COLUMNS_H
#define HALTO_TESTS_DISPLAY_COLUMNS_H

#include <string>

/// Display columns of `line` as a terminal gives them, counted by the C library's wcwidth in the
/// C.UTF-8 of the test locales whatever the locale of the process: two for a wide character
/// (Chinese, Japanese), none for a combining one. -1 when the line is not valid UTF-8, holds a
/// character without a width (a control character), or the UTF-8 locale cannot be set. The
/// process's LC_CTYPE is the same after the call; LOCPATH is set to the test locales.
int columns(const std::string &line);

/// The columns of the widest line of `text`; -1 when a line has none (see columns).
int widest_line(const std::string &text);

#endif  // HALTO_TESTS_DISPLAY_COLUMNS_H
