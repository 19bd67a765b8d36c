// halto - character sequences of the locale's encoding, as the quoting engine meets them.
#ifndef HALTO_CHAR_SEQUENCE_H
#define HALTO_CHAR_SEQUENCE_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>
#include <wctype.h>

/// What one quoting call has learned of LC_CTYPE: the kind of encoding, and the bytes whose
/// answer holds wherever they stand. A call value-initialises it (`charset_memory memory{};`)
/// and shares it between its passes; it never outlives the call.
struct charset_memory {
  bool asked;  // the locale has been asked about its encoding
  unsigned char kind;  // a charset_kind
  uint64_t known[4];      // bytes whose answer is kept, by bit
  uint64_t printable[4];  // of those, the printable ones
  uint64_t can_lead[4];   // bytes 0x80 and up found able to begin a character
};

enum charset_kind : unsigned char { single_byte_charset, utf8_charset, multibyte_charset };

/// A character sequence: one character, or in a stateful encoding the characters up to the
/// return to the initial shift state; a byte that begins no character is a sequence of its own.
struct char_sequence {
  size_t length;               // at least 1
  bool printable;              // every character is printable, none is invalid or cut off
  bool shell_special_inside;   // a character's later byte is one of [ \ ^ ` |
};

/// The UTF-8 character of the `n` bytes at `s`, whose first is 0xC2 or above, as mbrtowc gives
/// it from the initial state of a UTF-8 locale: its length with the character in `w`, or -1
/// when its first two bytes cannot begin one; 0 for every form it leaves to mbrtowc.
inline size_t utf8_character(const unsigned char *s, size_t n, wchar_t &w) {
  static constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};  // shorter: invalid
  const unsigned char lead = s[0];
  size_t length = 0;  // 0 for the lead of a form above U+10FFFF, which the C library may take
  uint32_t value = 0;
  if (lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu;
  } else if (lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu;
  } else if (lead <= 0xF4) {
    length = 4, value = lead & 0x07u;
  }
  auto continuation = [](unsigned char c) { return c >= 0x80 && c <= 0xBF; };
  if (n < 2) return 0;
  if (!continuation(s[1])) return static_cast<size_t>(-1);
  if (length == 0 || n < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    if (!continuation(s[k])) return 0;
    value = value << 6 | (s[k] & 0x3Fu);
  }
  if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
    return 0;
  w = static_cast<wchar_t>(value);
  return length;
}

/// isprint(b), out of line: where the engine would call it itself, the C library's function
/// would be one more symbol for every start of the program to bind.
bool byte_is_printable(unsigned char b);

/// Whether every ASCII byte is a character of its own wherever it stands, as in the single-byte
/// encodings and UTF-8: none is taken into a character begun before it.
bool ascii_stands_alone(charset_memory &memory);

/// The part of measure_char_sequence that asks the C library; not called otherwise.
char_sequence measure_new_sequence(charset_memory &memory, const unsigned char *input, size_t n,
                                   size_t i);

/// Whether the call has kept an answer for byte `b`: then it is a sequence of its own wherever
/// it stands, printable as `printable` says.
inline bool known_byte(const charset_memory &memory, unsigned char b, bool &printable) {
  const uint64_t bit = uint64_t{1} << (b % 64);
  if ((memory.known[b / 64] & bit) == 0) return false;
  printable = (memory.printable[b / 64] & bit) != 0;
  return true;
}

/// measure_char_sequence for a byte `b` at input[i] that known_byte has no answer for.
inline char_sequence measure_unknown_sequence(charset_memory &memory, const unsigned char *input,
                                              size_t n, size_t i) {
  const unsigned char b = input[i];
  if (!memory.asked) return measure_new_sequence(memory, input, n, i);
  const uint64_t bit = uint64_t{1} << (b % 64);
  bool printable;  // the answer for `b` wherever it stands, kept for the rest of the call
  if (memory.kind == utf8_charset && b < 0x80) {
    printable = iswprint(static_cast<wint_t>(b)) != 0;
  } else if (memory.kind == utf8_charset && b <= 0xC1) {
    printable = false;  // a continuation byte or the lead of an overlong form
  } else if (memory.kind == single_byte_charset) {
    printable = byte_is_printable(b);
  } else {
    if (memory.kind == utf8_charset) {
      wchar_t w;
      const size_t r = utf8_character(input + i, n - i, w);
      // No continuation byte is one that a shell reads as special.
      if (r != 0 && r != static_cast<size_t>(-1))
        return {r, iswprint(static_cast<wint_t>(w)) != 0, false};
      if (r == static_cast<size_t>(-1) && (memory.can_lead[b / 64] & bit) != 0)
        return {1, false, false};
    }
    return measure_new_sequence(memory, input, n, i);
  }
  memory.known[b / 64] |= bit;
  if (printable) memory.printable[b / 64] |= bit;
  return {1, printable, false};
}

/// The sequence that begins at input[i], a byte other than NUL, of the `n` bytes at `input`.
/// An incomplete character runs to the end of the input or its next NUL and is not printable;
/// bytes that no further byte could complete are invalid instead. May change errno.
inline char_sequence measure_char_sequence(charset_memory &memory, const unsigned char *input,
                                           size_t n, size_t i) {
  bool printable;
  if (known_byte(memory, input[i], printable)) return {1, printable, false};
  return measure_unknown_sequence(memory, input, n, i);
}

#endif  // HALTO_CHAR_SEQUENCE_H
