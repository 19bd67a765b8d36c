// halto tests - the hand-written UTF-8 decoder of the character sequences gives what mbrtowc gives.
//
// The common UTF-8 forms that begin with a lead byte (0xC2 and above; smaller bytes are
// decided before it is asked) are decoded by hand, the rest left to mbrtowc. Whatever the
// decoder decides must be exactly mbrtowc's answer from the initial state: the length or -1,
// and the character. Compared over every sequence of one, two and three bytes from each lead,
// and every pair of first two bytes with a sample of third and fourth ones, in each UTF-8 test
// locale.
#include <gtest/gtest.h>

#include <string.h>

#include "char_sequence.h"
#include "quoting_test_support.h"

namespace {

struct tally {
  size_t decided = 0;  // sequences the decoder answered itself
  size_t mismatches = 0;
};

// Compares the decoder with mbrtowc on the `n` bytes at `s`, counting into `counts`.
void compare_exactly(const unsigned char *s, size_t n, tally &counts) {
  wchar_t ours = L'\0';
  size_t decided = utf8_character(s, n, ours);
  if (decided == 0) return;  // left to mbrtowc
  ++counts.decided;
  mbstate_t state;
  memset(&state, 0, sizeof state);
  wchar_t theirs = L'\0';
  size_t r = mbrtowc(&theirs, reinterpret_cast<const char *>(s), n, &state);
  bool same = r == decided && (r == static_cast<size_t>(-1) || theirs == ours);
  if (!same && counts.mismatches++ < 10)
    ADD_FAILURE() << "bytes " << hex_of(std::string(reinterpret_cast<const char *>(s), n))
                  << ": decoder " << decided << " U+" << std::hex << static_cast<long>(ours)
                  << ", mbrtowc " << std::dec << r << " U+" << std::hex
                  << static_cast<long>(theirs);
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

// A sample of further bytes: both ends of each range the decoder tells apart, and ASCII.
constexpr unsigned char sample[] = {0x00, 0x41, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F,
                                    0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xF8, 0xFF};

tally compare_all() {
  tally counts;
  unsigned char s[4];
  for (int a = 0xC2; a < 256; ++a) {
    s[0] = static_cast<unsigned char>(a);
    compare(s, 1, counts);
    for (int b = 0; b < 256; ++b) {
      s[1] = static_cast<unsigned char>(b);
      compare(s, 2, counts);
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

class Utf8Decoder : public ::testing::TestWithParam<const char *> {};

TEST_P(Utf8Decoder, DecidesOnlyWhatMbrtowcGives) {
  ASSERT_TRUE(use_locale(GetParam()));
  ASSERT_GT(MB_CUR_MAX, 1u);
  tally counts = compare_all();
  EXPECT_EQ(counts.mismatches, 0u);
  // Every two- and three-byte character and the invalid pairs: the decoder does its job.
  EXPECT_GT(counts.decided, 1000000u);
  tally four = compare_four_byte_forms();
  EXPECT_EQ(four.mismatches, 0u);
  EXPECT_EQ(four.decided, size_t{0x100000});  // U+10000 to U+10FFFF
  use_locale("C");
}

INSTANTIATE_TEST_SUITE_P(Utf8Locales, Utf8Decoder,
                         ::testing::Values("C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"));

}  // namespace
