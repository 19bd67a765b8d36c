// halto - character sequences of the locale's encoding, as the quoting engine meets them.
#include "char_sequence.h"

#include <ctype.h>
#include <langinfo.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include "locale_charset.h"

namespace {

void keep(charset_memory &memory, unsigned char b, bool printable) {
  const uint64_t bit = uint64_t{1} << (b % 64);
  memory.known[b / 64] |= bit;
  if (printable) memory.printable[b / 64] |= bit;
}

// Keeps byte `b`, met where no character could begin with it, as unprintable when it begins
// none wherever it stands; remembers the other answer too, so that `b` is asked about once.
void keep_if_invalid_by_itself(charset_memory &memory, unsigned char b) {
  const uint64_t bit = uint64_t{1} << (b % 64);
  if ((memory.can_lead[b / 64] & bit) != 0) return;
  mbstate_t state;
  memset(&state, 0, sizeof state);
  wchar_t w;
  const char byte = static_cast<char>(b);
  if (mbrtowc(&w, &byte, 1, &state) == static_cast<size_t>(-1))
    keep(memory, b, false);
  else
    memory.can_lead[b / 64] |= bit;
}

// Whether the `n` bytes that mbrtowc, from `state`, calls the start of a character cut off by
// the end of the input could still begin one. The C library's GB18030 calls two bytes of a
// four-byte form incomplete whatever follows them, an ASCII byte included; such bytes are
// invalid instead, and go on by their own rules, not as one sequence.
bool could_be_completed(const unsigned char *bytes, size_t n, const mbstate_t &state) {
  char extended[MB_LEN_MAX + 1];
  if (n >= sizeof extended) return true;
  memcpy(extended, bytes, n);
  for (int next = 0; next < 256; ++next) {
    extended[n] = static_cast<char>(next);
    mbstate_t trial = state;
    wchar_t w;
    if (mbrtowc(&w, extended, n + 1, &trial) != static_cast<size_t>(-1)) return true;
  }
  return false;
}

// The sequence at input[i] by mbrtowc, character after character until the shift state is
// the initial one again.
char_sequence sequence_by_mbrtowc(charset_memory &memory, const unsigned char *input, size_t n,
                                  size_t i) {
  const unsigned char b = input[i];
  char_sequence s = {0, true, false};
  mbstate_t state;
  memset(&state, 0, sizeof state);
  for (;;) {
    const size_t start = i + s.length;
    const mbstate_t before = state;
    wchar_t w;
    size_t r = mbrtowc(&w, reinterpret_cast<const char *>(input) + start, n - start, &state);
    if (r == 0) break;
    if (r == static_cast<size_t>(-2) && !could_be_completed(input + start, n - start, before))
      r = static_cast<size_t>(-1);
    if (r == static_cast<size_t>(-1)) {
      s.printable = false;
      if (s.length == 0 && b >= 0x80) keep_if_invalid_by_itself(memory, b);
      break;
    }
    if (r == static_cast<size_t>(-2)) {
      s.printable = false;
      while (i + s.length < n && input[i + s.length] != '\0') ++s.length;
      break;
    }
    for (size_t j = start + 1; j < start + r; ++j)
      if (memchr("[\\^`|", input[j], 5) != nullptr) s.shell_special_inside = true;
    const bool character_printable = iswprint(static_cast<wint_t>(w)) != 0;
    s.printable = s.printable && character_printable;
    s.length += r;
    const bool initial_state = mbsinit(&state) != 0;
    if (s.length == 1 && b < 0x80 && initial_state) keep(memory, b, character_printable);
    if (initial_state) break;
  }
  if (s.length == 0) s.length = 1;
  return s;
}

// Asks the locale, once per `memory`, for the kind of its encoding.
void ask_locale(charset_memory &memory) {
  if (memory.asked) return;
  // The C library's own name for its encoding: the one that mbrtowc follows.
  memory.kind = MB_CUR_MAX == 1                                   ? single_byte_charset
                : names_encoding(nl_langinfo(CODESET), "UTF-8") ? utf8_charset
                                                                  : multibyte_charset;
  memory.asked = true;
}

}  // namespace

bool byte_is_printable(unsigned char b) {
  return isprint(b) != 0;
}

bool ascii_stands_alone(charset_memory &memory) {
  ask_locale(memory);
  return memory.kind != multibyte_charset;
}

char_sequence measure_new_sequence(charset_memory &memory, const unsigned char *input, size_t n,
                                   size_t i) {
  if (!memory.asked) {
    ask_locale(memory);
    return measure_char_sequence(memory, input, n, i);
  }
  // A single-byte encoding is answered before this. In UTF-8, a lead byte that the bytes after
  // it cannot continue: invalid where it stands.
  wchar_t w;
  if (memory.kind == utf8_charset &&
      utf8_character(input + i, n - i, w) == static_cast<size_t>(-1)) {
    keep_if_invalid_by_itself(memory, input[i]);
    return {1, false, false};
  }
  return sequence_by_mbrtowc(memory, input, n, i);
}
