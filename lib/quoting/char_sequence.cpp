// halto - character sequences of the locale's encoding, as the quoting engine meets them.
#include "char_sequence.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

#include "messages.h"

namespace {

constexpr size_t invalid = static_cast<size_t>(-1);
constexpr size_t incomplete = static_cast<size_t>(-2);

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
    if (mbrtowc(&w, extended, n + 1, &trial) != invalid) return true;
  }
  return false;
}

// Whether a shell reads byte `b` specially where it stands inside a character: in the
// encodings whose characters may end in an ASCII byte, the shell may see it on its own.
bool special_to_shell_inside(unsigned char b) {
  return memchr("[\\^`|", b, 5) != nullptr;
}

}  // namespace

char_sequence char_sequence_at(const unsigned char *input, size_t n, size_t i) {
  prepare_messages();
  if (MB_CUR_MAX == 1) return {1, isprint(input[i]) != 0, false};
  char_sequence s = {0, true, false};
  mbstate_t state;
  memset(&state, 0, sizeof state);
  for (;;) {
    const size_t start = i + s.length;
    const mbstate_t before = state;
    wchar_t w;
    size_t r = mbrtowc(&w, reinterpret_cast<const char *>(input) + start, n - start, &state);
    if (r == 0) break;
    if (r == incomplete && !could_be_completed(input + start, n - start, before)) r = invalid;
    if (r == invalid) {
      s.printable = false;
      break;
    }
    if (r == incomplete) {
      s.printable = false;
      while (i + s.length < n && input[i + s.length] != '\0') ++s.length;
      break;
    }
    for (size_t k = start + 1; k < start + r; ++k)
      s.shell_special_inside = s.shell_special_inside || special_to_shell_inside(input[k]);
    s.printable = s.printable && iswprint(static_cast<wint_t>(w)) != 0;
    s.length += r;
    if (mbsinit(&state) != 0) break;
  }
  if (s.length == 0) s.length = 1;
  return s;
}
