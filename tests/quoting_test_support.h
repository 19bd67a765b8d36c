// halto tests - helpers shared by the quoting tests: bytes in hexadecimal, test locales.
#ifndef HALTO_TESTS_QUOTING_TEST_SUPPORT_H
#define HALTO_TESTS_QUOTING_TEST_SUPPORT_H

#include <locale.h>
#include <stdlib.h>

#include <string>

#include "quotearg.h"

/// The bytes written as hexadecimal pairs separated by spaces, as in "27 61 5C 27".
inline std::string bytes_from_hex(const char *hex) {
  std::string bytes;
  for (const char *p = hex; *p != '\0';) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    bytes.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return bytes;
}

/// The inverse of bytes_from_hex, for readable failure messages.
inline std::string hex_of(const std::string &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : bytes) {
    if (!hex.empty()) hex.push_back(' ');
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

/// Switches LC_ALL to `name`, one of the compiled test locales or "C". The first call points
/// LOCPATH at them and CHARSETALIASDIR at a folder without an alias file, before the C library
/// or the quoting module has read either. False if the locale cannot be set.
inline bool use_locale(const char *name) {
  static const bool environment_ready = [] {
    setenv("LOCPATH", HALTO_TEST_LOCALES, 1);
    setenv("CHARSETALIASDIR", HALTO_TEST_LOCALES "/no-alias-file-here", 1);
    unsetenv("LANGUAGE");
    return true;
  }();
  (void)environment_ready;
  return setlocale(LC_ALL, name) != nullptr;
}

/// The options record of `style` with `flags`, the bytes of `escaped` in the extra escape set
/// and, for the custom style, the two quote strings.
inline quoting_options make_options(quoting_style style, int flags = 0, const std::string &escaped = "",
                                    const char *left_quote = nullptr,
                                    const char *right_quote = nullptr) {
  quoting_options options{};
  options.style = style;
  options.flags = flags;
  for (char b : escaped) set_char_quoting(&options, b, 1);
  options.left_quote = left_quote;
  options.right_quote = right_quote;
  return options;
}

/// The whole quoted text of `input` through quotearg_buffer: measured first, then rendered.
inline std::string quoted(const std::string &input, const quoting_options &options) {
  size_t length = quotearg_buffer(nullptr, 0, input.data(), input.size(), &options);
  std::string out(length + 1, '\x7F');
  quotearg_buffer(out.data(), out.size(), input.data(), input.size(), &options);
  out.resize(length);
  return out;
}

#endif  // HALTO_TESTS_QUOTING_TEST_SUPPORT_H
