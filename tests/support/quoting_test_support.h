// halto tests - helpers shared by the quoting tests: bytes in hexadecimal, test locales.
#ifndef HALTO_TESTS_QUOTING_TEST_SUPPORT_H
#define HALTO_TESTS_QUOTING_TEST_SUPPORT_H

#include <locale.h>
#include <stdlib.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "quotearg.h"

/// The bytes as hexadecimal pairs separated by spaces, as in "27 61 5C 27", for readable
/// failure messages.
inline std::string hex_of(const std::string &bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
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
inline quoting_options make_options(quoting_style style, int flags = 0,
                                    const std::string &escaped = "",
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

/// What quotearg_buffer stored into a buffer of a given size: the buffer's bytes, its result,
/// and whether the guard bytes after the buffer are still as they were.
struct stored_text {
  std::string bytes;
  size_t result;
  bool guard_intact;
};

/// `input` quoted into a buffer of `out_size` bytes (a null pointer for 0) followed by a guard,
/// read to its end or, with `input_size` SIZE_MAX, to its first NUL.
inline stored_text store_into(size_t out_size, const std::string &input,
                              const quoting_options &options, size_t input_size) {
  constexpr size_t guard = 32;
  std::vector<char> block(out_size + guard, '\xA5');
  stored_text t;
  t.result = quotearg_buffer(out_size == 0 ? nullptr : block.data(), out_size, input.c_str(),
                             input_size, &options);
  t.bytes.assign(block.data(), out_size);
  t.guard_intact = true;
  for (size_t k = out_size; k < block.size(); ++k) t.guard_intact &= block[k] == '\xA5';
  return t;
}

inline stored_text store_into(size_t out_size, const std::string &input,
                              const quoting_options &options) {
  return store_into(out_size, input, options, input.size());
}

/// Empty when `stored`, from a buffer of any size, is what it must be for the quoted text
/// `text`: the result is the whole length, the buffer holds the prefix that fits and the NUL
/// only where it fits, and nothing is stored past its end. Otherwise what went wrong.
inline std::string short_buffer_problem(const stored_text &stored, const std::string &text) {
  const size_t size = stored.bytes.size();
  const size_t kept = size < text.size() ? size : text.size();
  std::string problem;
  if (stored.result != text.size())
    problem += "result " + std::to_string(stored.result) + ", not " + std::to_string(text.size()) + "; ";
  if (stored.bytes.compare(0, kept, text, 0, kept) != 0) problem += "another prefix; ";
  if (size > text.size() && stored.bytes[text.size()] != '\0') problem += "no NUL after the text; ";
  if (!stored.guard_intact) problem += "bytes stored past the buffer; ";
  if (problem.empty()) return problem;
  return "buffer of " + std::to_string(size) + " bytes: " + problem + "stored " +
         hex_of(stored.bytes);
}

/// `count` inputs made from `seed`, the same on every run: first the empty input and each single
/// byte, then random bytes, shell metacharacters and quotes, control bytes, would-be trigraphs,
/// valid and broken UTF-8, long runs of plain text with a few specials, and BIG5 and GB18030
/// forms, whole and cut off. NUL bytes appear
/// only when `with_nul` is set.
inline std::vector<std::string> generated_inputs(unsigned seed, size_t count, bool with_nul) {
  static const std::string shell_bytes = " \t\n\r'\"\\$`!*?[]{}()<>|&;#~=^%@,.-_:/+ab01";
  static const std::string trigraph_bytes = "?\?!'()-/<=>\"\\a0";
  static const char *const characters[] = {
      "\xC3\xA9",     "\xC2\x85",         "\xC2\xA0",     "\xE2\x80\x98", "\xE2\x80\x99",
      "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xE2\x80\xA8", "\xEF\xBB\xBF", "\xCC\x81"};
  static const char *const broken[] = {
      "\xC3",         "\xE2\x80",         "\x80", "\xBF", "\xC0\x80",
      "\xED\xA0\x80", "\xF5\x80\x80\x80", "\xFF", "\xFE", "\xF0\x9F\x98"};
  std::mt19937 random(seed);
  auto below = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  auto any_byte = [&]() { return static_cast<char>(with_nul ? below(256) : 1 + below(255)); };

  std::vector<std::string> inputs = {""};
  for (int b = with_nul ? 0 : 1; b < 256; ++b)
    inputs.push_back(std::string(1, static_cast<char>(b)));
  while (inputs.size() < count) {
    std::string input;
    size_t length = below(24);
    switch (inputs.size() % 9) {
      case 0:
        for (size_t k = 0; k < length; ++k) input.push_back(any_byte());
        break;
      case 1:
        for (size_t k = 0; k < length; ++k) input.push_back(shell_bytes[below(shell_bytes.size())]);
        break;
      case 2:
        for (size_t k = 0; k < length; ++k)
          input.push_back(below(2) == 0 ? static_cast<char>(below(2) == 0 ? 127 : 1 + below(31))
                                        : static_cast<char>('a' + below(3)));
        break;
      case 3:
        for (size_t k = 0; k < length; ++k)
          input.push_back(trigraph_bytes[below(trigraph_bytes.size())]);
        break;
      case 4:
        for (size_t k = 0; k < length / 2; ++k)
          input += below(3) == 0 ? std::string(1, shell_bytes[below(shell_bytes.size())])
                                 : std::string(characters[below(std::size(characters))]);
        break;
      case 5:
        for (size_t k = 0; k < length / 2; ++k) {
          size_t kind = below(3);
          input += kind == 0   ? std::string(broken[below(std::size(broken))])
                   : kind == 1 ? std::string(characters[below(std::size(characters))])
                               : std::string(1, static_cast<char>('a' + below(26)));
        }
        break;
      case 6: {
        size_t long_length = 16 + below(120);
        for (size_t k = 0; k < long_length; ++k)
          input.push_back(below(40) == 0 ? shell_bytes[below(shell_bytes.size())]
                                         : static_cast<char>(0x20 + below(0x5F)));
        break;
      }
      case 7:
        for (size_t k = 0; k < length; ++k) input.push_back(shell_bytes[below(shell_bytes.size())]);
        if (with_nul && below(2) == 0) input.insert(below(input.size() + 1), 1, '\0');
        if (with_nul && below(2) == 0)
          input.insert(below(input.size() + 1), std::string(1, '\0') + "1");
        break;
      case 8:
        // Double-byte and four-byte forms as in BIG5 and GB18030, whose later bytes may be
        // ASCII, whole or cut off, among shell metacharacters.
        for (size_t k = 0; k < length / 2; ++k) {
          size_t kind = below(4);
          if (kind == 0) {
            input.push_back(shell_bytes[below(shell_bytes.size())]);
            continue;
          }
          input.push_back(static_cast<char>(0x81 + below(0x7E)));
          if (kind == 1) {
            input.push_back(static_cast<char>(0x40 + below(0x3F)));  // 0x40 to 0x7E
          } else if (kind == 2) {
            input.push_back(static_cast<char>(0x30 + below(10)));
            if (below(3) != 0) input.push_back(static_cast<char>(0x81 + below(0x7E)));
            if (below(3) != 0) input.push_back(static_cast<char>(0x30 + below(10)));
          }
        }
        break;
    }
    inputs.push_back(input);
  }
  return inputs;
}

#endif  // HALTO_TESTS_QUOTING_TEST_SUPPORT_H
