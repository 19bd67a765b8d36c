// halto tests - the character sequences of a UTF-8 locale are the characters mbrtowc reads;
// those of a single-byte locale are its bytes.
//
// UTF-8 has no shift states, so the sequence at the start of some bytes must be exactly what
// one mbrtowc call from the initial state gives: a character of its length, printable as
// iswprint says; a byte that begins none, a sequence of one unprintable byte; the start of a
// character cut off by the end of the input, all the bytes, unprintable, where some next byte
// could continue it, and one unprintable byte where none could. No later byte of a
// UTF-8 character is ASCII, so none is special to a shell. Compared over every sequence of one,
// two and three bytes from each byte that is not ASCII, every four-byte form, and every pair of
// first two bytes with a sample of third and fourth ones, in each UTF-8 test locale.
#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>
#include <wctype.h>

#include <string>

#include "char_sequence.h"
#include "quoting_test_support.h"

namespace {

struct tally {
  size_t characters = 0;     // sequences that are whole characters
  size_t supplementary = 0;  // of those, U+10000 to U+10FFFF
  size_t mismatches = 0;
};

// Whether some next byte could continue the `n` bytes at `s`, which mbrtowc calls cut off: the
// C library calls some forms incomplete that no byte can continue (E0 80, which only overlong
// forms begin).
bool can_be_continued(const unsigned char *s, size_t n) {
  unsigned char longer[8];
  memcpy(longer, s, n);
  for (int next = 0; next < 256; ++next) {
    longer[n] = static_cast<unsigned char>(next);
    mbstate_t state;
    memset(&state, 0, sizeof state);
    if (mbrtowc(nullptr, reinterpret_cast<const char *>(longer), n + 1, &state) !=
        static_cast<size_t>(-1))
      return true;
  }
  return false;
}

// Compares the module with mbrtowc on the `n` bytes at `s`, counting into `counts`.
void compare_exactly(const unsigned char *s, size_t n, tally &counts) {
  mbstate_t state;
  memset(&state, 0, sizeof state);
  wchar_t w = L'\0';
  size_t r = mbrtowc(&w, reinterpret_cast<const char *>(s), n, &state);
  char_sequence expected;
  if (r == static_cast<size_t>(-1)) {
    expected = {1, false, false};
  } else if (r == static_cast<size_t>(-2)) {
    expected = {can_be_continued(s, n) ? n : 1, false, false};
  } else {
    expected = {r, iswprint(static_cast<wint_t>(w)) != 0, false};
    ++counts.characters;
    if (w >= 0x10000 && w <= 0x10FFFF) ++counts.supplementary;
  }
  char_sequence found = char_sequence_at(s, n, 0);
  bool same = found.length == expected.length && found.printable == expected.printable &&
              found.shell_special_inside == expected.shell_special_inside;
  if (!same && counts.mismatches++ < 10)
    ADD_FAILURE() << "bytes " << hex_of(std::string(reinterpret_cast<const char *>(s), n))
                  << ": sequence of " << found.length << (found.printable ? " printable" : "")
                  << (found.shell_special_inside ? " special inside" : "") << ", mbrtowc gives "
                  << expected.length << (expected.printable ? " printable" : "");
}

// Compares on the `n` bytes at `s`, and again with two continuation bytes after them: the
// bytes that a longer form, which the C library might accept, would take in.
void compare(const unsigned char *s, size_t n, tally &counts) {
  compare_exactly(s, n, counts);
  unsigned char longer[6];
  memcpy(longer, s, n);
  memset(longer + n, 0x80, 2);
  tally padded;
  compare_exactly(longer, n + 2, padded);
  counts.mismatches += padded.mismatches;
}

// A sample of further bytes: both ends of each range that UTF-8 tells apart, and ASCII.
constexpr unsigned char sample[] = {0x00, 0x41, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F,
                                    0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xF8, 0xFF};

tally compare_all() {
  tally counts;
  unsigned char s[4];
  for (int a = 0x01; a < 256; ++a) {
    s[0] = static_cast<unsigned char>(a);
    compare(s, 1, counts);
    for (int b = 0; b < 256; ++b) {
      s[1] = static_cast<unsigned char>(b);
      compare(s, 2, counts);
      if (a < 0x80) continue;  // an ASCII byte is a character whatever follows
      for (int c = 0; c < 256; ++c) {
        s[2] = static_cast<unsigned char>(c);
        compare(s, 3, counts);
      }
      for (unsigned char c : sample)
        for (unsigned char d : sample) {
          s[2] = c;
          s[3] = d;
          compare(s, 4, counts);
        }
    }
  }
  return counts;
}

// Every four-byte form from every lead byte: the sample holds no continuation byte of each
// value, so the characters above U+FFFF are also compared with every continuation byte.
tally compare_four_byte_forms() {
  tally counts;
  unsigned char s[4];
  for (int a = 0xF0; a <= 0xF4; ++a)
    for (int b = 0x80; b <= 0xBF; ++b)
      for (int c = 0x80; c <= 0xBF; ++c)
        for (int d = 0x80; d <= 0xBF; ++d) {
          s[0] = static_cast<unsigned char>(a);
          s[1] = static_cast<unsigned char>(b);
          s[2] = static_cast<unsigned char>(c);
          s[3] = static_cast<unsigned char>(d);
          compare(s, 4, counts);
        }
  return counts;
}

class CharSequence : public ::testing::TestWithParam<const char *> {};

TEST_P(CharSequence, IsTheCharacterMbrtowcReads) {
  ASSERT_TRUE(use_locale(GetParam()));
  ASSERT_GT(MB_CUR_MAX, 1u);
  tally counts = compare_all();
  EXPECT_EQ(counts.mismatches, 0u);
  // Every two- and three-byte character was among the inputs.
  EXPECT_GT(counts.characters, 1000000u);
  tally four = compare_four_byte_forms();
  EXPECT_EQ(four.mismatches, 0u);
  // Each of U+10000 to U+10FFFF once; the C library may read forms above them too.
  EXPECT_EQ(four.supplementary, size_t{0x100000});
  use_locale("C");
}

INSTANTIATE_TEST_SUITE_P(Utf8Locales, CharSequence,
                         ::testing::Values("C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"));

// Where characters are single bytes, each byte is a sequence of its own, printable as isprint
// says, and no byte stands inside a character: the bytes of [ \ ^ ` | that follow or come
// before it are never special inside one. Every byte, before and after each of them.
class SingleByteSequence : public ::testing::TestWithParam<const char *> {};

TEST_P(SingleByteSequence, IsTheByteItself) {
  ASSERT_TRUE(use_locale(GetParam()));
  ASSERT_EQ(MB_CUR_MAX, 1u);
  size_t mismatches = 0;
  const unsigned char others[] = {'[', '\\', '^', '`', '|', 'a', 0x80, 0xFF};
  for (int b = 0x01; b < 256; ++b) {
    for (unsigned char other : others) {
      const unsigned char bytes[3] = {static_cast<unsigned char>(b), other,
                                      static_cast<unsigned char>(b)};
      // The byte first, then last, of the two or three at `bytes`.
      for (size_t i : {size_t{0}, size_t{2}}) {
        char_sequence found = char_sequence_at(bytes, i == 0 ? 2 : 3, i);
        bool printable = isprint(b) != 0;
        if ((found.length != 1 || found.printable != printable || found.shell_special_inside) &&
            mismatches++ < 10)
          ADD_FAILURE() << "byte " << hex_of(std::string(1, static_cast<char>(b))) << " at "
                        << i << " beside " << hex_of(std::string(1, static_cast<char>(other)))
                        << ": sequence of " << found.length
                        << (found.printable ? " printable" : " unprintable")
                        << (found.shell_special_inside ? " special inside" : "");
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
  use_locale("C");
}

INSTANTIATE_TEST_SUITE_P(SingleByteLocales, SingleByteSequence,
                         ::testing::Values("C", "POSIX", "en_US.ISO-8859-1"));

}  // namespace
