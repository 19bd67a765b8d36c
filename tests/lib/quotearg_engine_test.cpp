// halto tests - the quoting engine: every style's rules on known inputs, in real locales.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "quotearg.h"
#include "quoting_test_support.h"

// Every allocation call made from the project's own code goes through these counters: the test
// target links with --wrap for malloc, realloc and calloc.
extern "C" {
void *__real_malloc(size_t size);
void *__real_realloc(void *block, size_t size);
void *__real_calloc(size_t count, size_t size);
void *__wrap_malloc(size_t size);
void *__wrap_realloc(void *block, size_t size);
void *__wrap_calloc(size_t count, size_t size);
}
namespace {
size_t allocation_calls = 0;
}
extern "C" {
void *__wrap_malloc(size_t size) {
  ++allocation_calls;
  return __real_malloc(size);
}
void *__wrap_realloc(void *block, size_t size) {
  ++allocation_calls;
  return __real_realloc(block, size);
}
void *__wrap_calloc(size_t count, size_t size) {
  ++allocation_calls;
  return __real_calloc(count, size);
}
}

namespace {

using qs = quoting_style;
constexpr int omit_nuls = QUOTING_FLAG_OMIT_NULS;
constexpr int omit_quotes = QUOTING_FLAG_OMIT_OUTER_QUOTES;
constexpr int trigraphs = QUOTING_FLAG_BREAK_TRIGRAPHS;

struct engine_case {
  const char *locale;
  quoting_style style;
  int flags;
  const char *escaped;  // bytes of the extra escape set
  const char *input;    // hexadecimal
  const char *expected;
  const char *left_quote = nullptr;
  const char *right_quote = nullptr;
};

const engine_case engine_cases[] = {
    // Empty input.
    {"C", qs::literal, 0, "", "", ""},
    {"C", qs::escape, 0, "", "", ""},
    {"C", qs::c_maybe, 0, "", "", ""},
    {"C", qs::shell, 0, "", "", "27 27"},
    {"C", qs::shell, omit_quotes, "", "", "27 27"},
    {"C", qs::shell_always, 0, "", "", "27 27"},
    {"C", qs::shell_always, omit_quotes, "", "", "27 27"},
    {"C", qs::shell_escape, 0, "", "", "27 27"},
    {"C", qs::shell_escape, omit_quotes, "", "", "27 27"},
    {"C", qs::shell_escape_always, 0, "", "", "27 27"},
    {"C", qs::shell_escape_always, omit_quotes, "", "", "27 27"},
    {"C", qs::c, 0, "", "", "22 22"},
    {"C", qs::c, omit_quotes, "", "", ""},
    {"C", qs::locale, 0, "", "", "27 27"},
    {"C", qs::clocale, 0, "", "", "22 22"},
    {"C.UTF-8", qs::locale, 0, "", "", "E2 80 98 E2 80 99"},
    {"C.UTF-8", qs::clocale, 0, "", "", "E2 80 98 E2 80 99"},
    {"C.UTF-8", qs::locale, omit_quotes, "", "", ""},
    {"C", qs::clocale, omit_quotes, "", "", ""},
    {"C", qs::custom, 0, "", "", "3C 3C 3E 3E", "<<", ">>"},
    {"C", qs::custom, omit_quotes, "", "", "", "<<", ">>"},

    // NUL bytes.
    {"C", qs::c, 0, "", "61 00 62", "22 61 5C 30 62 22"},
    {"C", qs::c, 0, "", "61 00 31", "22 61 5C 30 30 30 31 22"},
    {"C", qs::c, 0, "", "61 00", "22 61 5C 30 22"},
    {"C", qs::shell_escape_always, 0, "", "61 00 31", "27 61 27 24 27 5C 30 27 27 31 27"},
    {"C", qs::shell, 0, "", "61 00 62", "61 00 62"},
    {"C", qs::shell, omit_nuls, "", "61 00 62", "61 62"},
    {"C", qs::shell, omit_nuls, "", "00 00", "27 27"},
    {"C", qs::literal, 0, "", "61 00 62", "61 00 62"},
    {"C", qs::literal, omit_nuls, "", "61 00 62", "61 62"},
    {"C", qs::literal, omit_nuls, "", "00 61 00 00 62 00", "61 62"},
    // A NUL's escape is one escape: a digit of the extra escape set does not split it.
    {"C", qs::c, 0, "0", "61 00 62", "22 61 5C 30 62 22"},
    {"C", qs::c, 0, "01", "61 00 31", "22 61 5C 30 30 30 5C 30 36 31 22"},
    {"C", qs::escape, 0, "0", "00 30", "5C 30 30 30 5C 30 36 30"},

    // Shell styles.
    {"C", qs::shell, 0, "", "61 62 63", "61 62 63"},
    {"C", qs::shell, 0, "", "61 20 62", "27 61 20 62 27"},
    {"C", qs::shell, 0, "", "23 61", "27 23 61 27"},
    {"C", qs::shell, 0, "", "61 23", "61 23"},
    {"C", qs::shell, 0, "", "7E 61", "27 7E 61 27"},
    {"C", qs::shell, 0, "", "61 7E", "61 7E"},
    {"C", qs::shell, 0, "", "7B", "27 7B 27"},
    {"C", qs::shell, 0, "", "7B 61", "7B 61"},
    // bash expands braces: a "{" with a "}" after it brings in the quotes.
    {"C", qs::shell, 0, "", "7B 61 2C 62 7D", "27 7B 61 2C 62 7D 27"},
    {"C", qs::shell_escape, 0, "", "78 7B 31 2E 2E 33 7D", "27 78 7B 31 2E 2E 33 7D 27"},
    {"C", qs::shell, 0, "", "7B 7D", "27 7B 7D 27"},
    {"C", qs::shell_always, omit_quotes, "", "61 7B 62 7D", "27 61 7B 62 7D 27"},
    {"C", qs::shell, 0, "", "7D 61 7B", "7D 61 7B"},
    {"C", qs::c_maybe, 0, "", "7B 61 2C 62 7D", "7B 61 2C 62 7D"},
    {"C", qs::shell_escape, 0, "", "7D", "27 7D 27"},
    {"C", qs::shell, 0, "", "61 3F", "27 61 3F 27"},
    {"C", qs::shell, 0, "", "61 40 62", "61 40 62"},
    {"C", qs::shell, 0, "", "61 07 62", "61 07 62"},
    {"C", qs::shell, 0, "", "61 01 62", "61 01 62"},
    {"C", qs::shell, 0, "", "61 09 62", "27 61 09 62 27"},
    {"C", qs::shell, 0, "", "61 0A 62", "27 61 0A 62 27"},
    {"C", qs::shell, 0, "", "61 0D 62", "27 61 0D 62 27"},
    {"C", qs::shell_always, 0, "", "69 74 27 73", "27 69 74 27 5C 27 27 73 27"},
    {"C", qs::shell_escape_always, 0, "", "61 09 62", "27 61 27 24 27 5C 74 27 27 62 27"},
    {"C", qs::shell_escape, 0, "", "61 09 62", "27 61 27 24 27 5C 74 27 27 62 27"},
    {"C", qs::shell_escape_always, omit_quotes, "", "61 09 62", "27 61 09 62 27"},
    {"C", qs::shell_escape_always, 0, "", "61 09 62 01 63",
     "27 61 27 24 27 5C 74 27 27 62 27 24 27 5C 30 30 31 27 27 63 27"},
    {"C", qs::shell_escape_always, 0, "", "61 01 02 62",
     "27 61 27 24 27 5C 30 30 31 5C 30 30 32 27 27 62 27"},
    {"C", qs::shell_escape_always, 0, "", "61 09 27 62", "27 61 27 24 27 5C 74 27 5C 27 27 62 27"},
    {"C", qs::shell_escape_always, 0, "", "09", "27 27 24 27 5C 74 27"},
    {"C.UTF-8", qs::shell_escape_always, 0, "", "61 C2 85 62",
     "27 61 27 24 27 5C 33 30 32 5C 32 30 35 27 27 62 27"},
    {"C.UTF-8", qs::shell_escape_always, 0, "", "61 C3 A9 62", "27 61 C3 A9 62 27"},
    {"C", qs::shell_escape, 0, "", "61 07 62", "27 61 27 24 27 5C 61 27 27 62 27"},
    {"C.UTF-8", qs::shell, 0, "", "61 C3 A9 62", "61 C3 A9 62"},
    // BIG5 characters whose second byte is special to a shell.
    {"zh_TW.BIG5", qs::shell, 0, "", "A4 5B", "27 A4 5B 27"},
    {"zh_TW.BIG5", qs::shell, 0, "", "A4 5C", "27 A4 5C 27"},
    {"zh_TW.BIG5", qs::shell, 0, "", "A4 5E", "27 A4 5E 27"},
    {"zh_TW.BIG5", qs::shell, 0, "", "A4 60", "27 A4 60 27"},
    {"zh_TW.BIG5", qs::shell, 0, "", "A4 7C", "27 A4 7C 27"},
    {"zh_TW.BIG5", qs::shell, 0, "", "A4 5D", "A4 5D"},
    {"zh_TW.BIG5", qs::shell, 0, "", "61 A4 5C 62", "27 61 A4 5C 62 27"},
    {"zh_TW.BIG5", qs::c, 0, "", "A4 5C", "22 A4 5C 22"},
    // A brace inside a character is none; a "}" inside one still counts after a "{".
    {"zh_TW.BIG5", qs::shell, 0, "", "A4 7B 7D", "A4 7B 7D"},
    {"zh_TW.BIG5", qs::shell, 0, "", "7B A4 7D", "27 7B A4 7D 27"},
    // GB18030: a four-byte form cut off by the end of the input is one sequence; two of its
    // bytes and then an ASCII byte are invalid, and the ASCII byte keeps its own rule.
    {"zh_CN.GB18030", qs::escape, 0, "", "81 30", "5C 32 30 31 5C 30 36 30"},
    {"zh_CN.GB18030", qs::escape, 0, "", "A8 39 27", "5C 32 35 30 39 27"},
    {"zh_CN.GB18030", qs::shell_always, 0, "", "61 A8 39 27", "27 61 A8 39 27 5C 27 27 27"},
    {"zh_CN.GB18030", qs::shell, 0, "", "A8 39 5C", "27 A8 39 5C 27"},
    {"zh_CN.GB18030", qs::shell, 0, "", "81 30 7C", "27 81 30 7C 27"},

    // A backslash at the end.
    {"C", qs::c, 0, "", "61 5C", "22 61 5C 5C 22"},
    {"C", qs::c_maybe, 0, "", "61 5C", "61 5C"},
    {"C", qs::shell, 0, "", "61 5C", "27 61 5C 27"},
    {"C", qs::shell_always, 0, "", "61 5C", "27 61 5C 27"},
    {"C", qs::shell_escape, 0, "", "61 5C", "27 61 5C 27"},
    {"C", qs::shell_escape_always, 0, "", "61 5C", "27 61 5C 27"},
    {"C", qs::escape, 0, "", "61 5C", "61 5C 5C"},
    {"C", qs::locale, 0, "", "61 5C", "27 61 5C 5C 27"},

    // The C styles.
    {"C", qs::c, trigraphs, "", "3F 3F 28 78", "22 3F 22 22 3F 28 78 22"},
    {"C", qs::c, 0, "", "3F 3F 28 78", "22 3F 3F 28 78 22"},
    {"C", qs::c_maybe, trigraphs, "", "3F 3F 28 78", "22 3F 22 22 3F 28 78 22"},
    {"C", qs::c, trigraphs, "", "3F 3F 3F 3D", "22 3F 3F 22 22 3F 3D 22"},
    {"C", qs::c, trigraphs, "", "3F 3F 61", "22 3F 3F 61 22"},
    {"C", qs::c, trigraphs, "", "3F 3F", "22 3F 3F 22"},
    {"C", qs::c_maybe, 0, "", "73 61 79 20 22 68 69 22", "22 73 61 79 20 5C 22 68 69 5C 22 22"},
    {"C", qs::c_maybe, 0, "", "61 27 62", "61 27 62"},
    {"C", qs::c, omit_quotes, "", "61 22 62", "22 61 5C 22 62 22"},
    {"C.UTF-8", qs::c, 0, "", "63 61 66 C3 A9", "22 63 61 66 C3 A9 22"},
    {"C", qs::c, 0, "", "63 61 66 C3 A9", "22 63 61 66 5C 33 30 33 5C 32 35 31 22"},
    {"C.UTF-8", qs::c, 0, "", "C2 85", "22 5C 33 30 32 5C 32 30 35 22"},
    {"C", qs::c, 0, "", "07 08 0C 0B 09 0A 0D 7F",
     "22 5C 61 5C 62 5C 66 5C 76 5C 74 5C 6E 5C 72 5C 31 37 37 22"},

    // Locale marks.
    {"C", qs::locale, 0, "", "69 74 27 73", "27 69 74 5C 27 73 27"},
    {"C", qs::clocale, 0, "", "73 61 79 20 22 68 69 22", "22 73 61 79 20 5C 22 68 69 5C 22 22"},
    {"C.UTF-8", qs::locale, 0, "", "78 E2 80 99 79", "E2 80 98 78 5C E2 80 99 79 E2 80 99"},
    {"C.UTF-8", qs::locale, 0, "", "78 E2 80 98 79", "E2 80 98 78 E2 80 98 79 E2 80 99"},
    {"C.UTF-8", qs::locale, 0, "", "78 E2 80", "E2 80 98 78 5C 33 34 32 5C 32 30 30 E2 80 99"},
    {"C.UTF-8", qs::locale, 0, "", "FF", "E2 80 98 5C 33 37 37 E2 80 99"},
    {"C.UTF-8", qs::locale, omit_quotes, "", "61 62", "61 62"},
    {"C.UTF-8", qs::locale, omit_quotes, "", "78 E2 80 99 79",
     "E2 80 98 78 5C E2 80 99 79 E2 80 99"},
    {"zh_CN.GB18030", qs::locale, 0, "", "78", "A1 AE 78 A1 AF"},
    {"zh_CN.GB18030", qs::clocale, 0, "", "78 A1 AF", "A1 AE 78 5C A1 AF A1 AF"},
    {"en_US.ISO-8859-1", qs::locale, 0, "", "78", "27 78 27"},
    {"C.UTF-8", qs::escape, 0, "", "C3", "5C 33 30 33"},
    {"C", qs::escape, 0, "", "C3", "5C 33 30 33"},
    {"en_US.ISO-8859-1", qs::escape, 0, "", "C3", "C3"},
    {"en_US.ISO-8859-1", qs::c, 0, "", "63 61 66 C3 A9", "22 63 61 66 C3 A9 22"},
    // A byte met again in one input gets the same answer as the first time: an invalid byte,
    // a lead byte that was invalid only for what followed it, a printable and an unprintable
    // byte of a single-byte locale.
    {"C.UTF-8", qs::escape, 0, "", "FF 61 FF", "5C 33 37 37 61 5C 33 37 37"},
    {"C.UTF-8", qs::c, 0, "", "C3 28 C3 A9 C3", "22 5C 33 30 33 28 C3 A9 5C 33 30 33 22"},
    {"en_US.ISO-8859-1", qs::c, 0, "", "C3 01 C3 01", "22 C3 5C 30 30 31 C3 5C 30 30 31 22"},
    // Bytes above ASCII that a style leaving its quotes off must look at in their character: a
    // continuation byte inside one is not a byte on its own, and a two-byte lead begins a
    // printable character.
    {"C.UTF-8", qs::c_maybe, 0, "", "C3 A9", "C3 A9"},
    {"C.UTF-8", qs::shell_escape, 0, "", "63 61 66 C3 A9", "63 61 66 C3 A9"},
    {"C.UTF-8", qs::c_maybe, 0, "", "80 61", "22 5C 32 30 30 61 22"},
    {"C.UTF-8", qs::shell, 0, "", "80 61", "80 61"},
    {"C.UTF-8", qs::escape, 0, "", "C2 A9 C2", "C2 A9 5C 33 30 32"},
    // Control bytes and NUL bytes written as they are, or dropped, where escapes are off.
    {"C", qs::shell_always, 0, "", "61 00 07 09 62", "27 61 00 07 09 62 27"},
    {"C", qs::shell_always, omit_nuls, "", "61 00 07 09 62", "27 61 07 09 62 27"},
    {"C.UTF-8", qs::shell, omit_nuls, "", "00 01 0A", "27 01 0A 27"},
    {"C", qs::custom, 0, "", "61 3E 3E 62 3E", "3C 3C 61 5C 3E 3E 62 3E 3E 3E", "<<", ">>"},
    {"C", qs::custom, omit_quotes, "", "61 3E 3E 62", "3C 3C 61 5C 3E 3E 62 3E 3E", "<<", ">>"},
    {"C", qs::custom, 0, "", "61 5C", "61 5C 5C", "", ""},

    // The extra escape set.
    {"C", qs::c, 0, ":", "61 3A 62", "22 61 5C 3A 62 22"},
    {"C", qs::escape, 0, ":", "61 3A 62", "61 5C 3A 62"},
    {"C", qs::locale, 0, ":", "61 3A 62", "27 61 5C 3A 62 27"},
    {"C", qs::c_maybe, 0, ":", "61 3A 62", "22 61 3A 62 22"},
    {"C", qs::shell, 0, ":", "61 3A 62", "27 61 3A 62 27"},
    {"C", qs::shell_always, 0, ":", "61 3A 62", "27 61 3A 62 27"},
    {"C", qs::shell_escape_always, 0, ":", "61 3A 62", "27 61 3A 62 27"},
    {"C", qs::literal, 0, ":", "61 3A 62", "61 3A 62"},
    {"C", qs::c_maybe, 0, "\\", "61 5C 62", "61 5C 62"},
    // Letter escapes in the set: the letter still, or the quotes where the set ends the pass.
    {"C", qs::c, 0, "\t", "61 09 62", "22 61 5C 74 62 22"},
    {"C", qs::shell, 0, "\a", "61 07 62", "27 61 07 62 27"},
    {"C", qs::escape, 0, "a", "61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61",
     "5C 31 34 31 5C 31 34 31 5C 31 34 31 5C 31 34 31 5C 31 34 31 5C 31 34 31 5C 31 34 31 "
     "5C 31 34 31 5C 31 34 31 5C 31 34 31 5C 31 34 31 5C 31 34 31 5C 31 34 31 5C 31 34 31 "
     "5C 31 34 31 5C 31 34 31 5C 31 34 31 5C 31 34 31"},
    // A byte of the set whose backslash form reads as another escape in C: its octal escape.
    {"C", qs::c, 0, "n", "6E 61 6E", "22 5C 31 35 36 61 5C 31 35 36 22"},
    {"C", qs::escape, 0, "xuUE78", "78 75 55 45 37 38",
     "5C 31 37 30 5C 31 36 35 5C 31 32 35 5C 31 30 35 5C 30 36 37 5C 38"},
    {"C", qs::custom, 0, "t", "74", "3C 5C 31 36 34 3E", "<", ">"},
    {"C", qs::locale, 0, "c", "63", "27 5C 63 27"},
    {"C", qs::c_maybe, 0, "n", "6E 61 6E", "22 6E 61 6E 22"},
};

std::string case_trace(const engine_case &k, bool nul_terminated) {
  return std::string(k.locale) + " style " + std::to_string(static_cast<int>(k.style)) + " flags " +
         std::to_string(k.flags) + " escaped \"" + k.escaped + "\" input " + k.input +
         (nul_terminated ? " (NUL-terminated)" : "");
}

TEST(QuotingEngine, KnownCases) {
  for (const engine_case &k : engine_cases) {
    ASSERT_TRUE(use_locale(k.locale)) << k.locale;
    quoting_options options =
        make_options(k.style, k.flags, k.escaped, k.left_quote, k.right_quote);
    std::string input = bytes_from_hex(k.input);
    std::string expected = bytes_from_hex(k.expected);
    {
      SCOPED_TRACE(case_trace(k, false));
      EXPECT_EQ(hex_of(quoted(input, options)), hex_of(expected));
    }
    if (input.find('\0') == std::string::npos) {
      SCOPED_TRACE(case_trace(k, true));
      std::vector<char> out(expected.size() + 1, '\x7F');
      EXPECT_EQ(quotearg_buffer(out.data(), out.size(), input.c_str(), SIZE_MAX, &options),
                expected.size());
      EXPECT_EQ(hex_of(std::string(out.data(), expected.size())), hex_of(expected));
      EXPECT_EQ(out[expected.size()], '\0');
    }
  }
  use_locale("C");
}

// Stores into a buffer of `out_size` bytes followed by a guard; returns the stored bytes, the
// result and whether the guard survived.
struct stored_text {
  std::string bytes;
  size_t result;
  bool guard_intact;
};

stored_text store_into(size_t out_size, const std::string &input, const quoting_options &options) {
  constexpr size_t guard = 32;
  std::vector<char> block(out_size + guard, '\xA5');
  stored_text t;
  t.result = quotearg_buffer(out_size == 0 ? nullptr : block.data(), out_size, input.data(),
                             input.size(), &options);
  t.bytes.assign(block.data(), out_size);
  t.guard_intact = true;
  for (size_t k = out_size; k < block.size(); ++k) t.guard_intact &= block[k] == '\xA5';
  return t;
}

TEST(QuotingEngine, StoresWhatFits) {
  use_locale("C");
  quoting_options always = make_options(qs::shell_always);
  std::string abc = "abc";

  stored_text t = store_into(0, abc, always);
  EXPECT_EQ(t.result, 5u);
  EXPECT_TRUE(t.guard_intact);

  t = store_into(3, abc, always);
  EXPECT_EQ(t.result, 5u);
  EXPECT_EQ(t.bytes, "'ab");
  EXPECT_TRUE(t.guard_intact);

  t = store_into(5, abc, always);
  EXPECT_EQ(t.result, 5u);
  EXPECT_EQ(t.bytes, "'abc'");
  EXPECT_TRUE(t.guard_intact);

  t = store_into(6, abc, always);
  EXPECT_EQ(t.result, 5u);
  EXPECT_EQ(t.bytes, std::string("'abc'\0", 6));

  // The rerun after the fallback stores from the start again.
  t = store_into(2, "a b", make_options(qs::shell));
  EXPECT_EQ(t.result, 5u);
  EXPECT_EQ(t.bytes, "'a");
  EXPECT_TRUE(t.guard_intact);
}

TEST(QuotingEngine, EveryBufferSizeHoldsAPrefix) {
  // For every style: the measured length is the rendered length, and a buffer of each smaller
  // size holds exactly that many bytes of the text, with nothing stored past its end.
  const std::vector<std::string> inputs = generated_inputs(11, 300, true);
  for (const char *locale : {"C", "C.UTF-8"}) {
    ASSERT_TRUE(use_locale(locale));
    for (int style = 0; style <= static_cast<int>(qs::custom); ++style) {
      for (int flags : {0, omit_quotes | omit_nuls, trigraphs}) {
        for (const char *escaped : {"", ":a\x01"}) {
          quoting_options options =
              make_options(static_cast<qs>(style), flags, escaped, "\xC2\xAB", "\xC2\xBB");
          for (const std::string &input : inputs) {
            SCOPED_TRACE(std::string(locale) + " style " + std::to_string(style) + " flags " +
                         std::to_string(flags) + " input " + hex_of(input));
            size_t length = quotearg_buffer(nullptr, 0, input.data(), input.size(), &options);
            stored_text whole = store_into(length + 1, input, options);
            ASSERT_EQ(whole.result, length);
            ASSERT_EQ(whole.bytes[length], '\0');
            ASSERT_TRUE(whole.guard_intact);
            for (size_t size = 0; size <= length; ++size) {
              stored_text part = store_into(size, input, options);
              ASSERT_EQ(part.result, length) << "size " << size;
              ASSERT_EQ(part.bytes, whole.bytes.substr(0, size)) << "size " << size;
              ASSERT_TRUE(part.guard_intact) << "size " << size;
            }
          }
        }
      }
    }
  }
  use_locale("C");
}

TEST(QuotingEngine, NulInTheExtraEscapeSet) {
  // A NUL's escape is not changed by its bit; where quotes are left off, the bit brings them in.
  use_locale("C");
  const std::string input("a\0b", 3);
  quoting_options c = make_options(qs::c);
  set_char_quoting(&c, '\0', 1);
  EXPECT_EQ(quoted(input, c), "\"a\\0b\"");
  quoting_options shell = make_options(qs::shell);
  set_char_quoting(&shell, '\0', 1);
  EXPECT_EQ(quoted(input, shell), std::string("'a\0b'", 5));
  shell.flags = omit_nuls;
  EXPECT_EQ(quoted(input, shell), "ab");  // dropped before the set is looked at
}

TEST(QuotingEngine, StyleOutsideTheEnumerationAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  char out[8];
  quoting_options eleven = make_options(static_cast<quoting_style>(11));
  EXPECT_DEATH(quotearg_buffer(out, sizeof out, "a", 1, &eleven), "");
  quoting_options negative = make_options(static_cast<quoting_style>(-1));
  EXPECT_DEATH(quotearg_buffer(out, sizeof out, "a", 1, &negative), "");
}

TEST(QuotingEngine, EscapeBitOfAnAbsentByteChangesNothing) {
  // The extra escape set is consulted only for the byte at hand, so a bit for a byte that the
  // input lacks changes no text. (Such a bit also stops the engine from copying plain runs in
  // blocks, so this compares the block copy with the byte-by-byte rules.)
  const std::vector<std::string> inputs = generated_inputs(7, 600, true);
  for (const char *locale : {"C", "C.UTF-8"}) {
    ASSERT_TRUE(use_locale(locale));
    for (int style = 1; style <= static_cast<int>(qs::custom); ++style) {
      for (int flags : {0, omit_quotes, trigraphs, omit_quotes | omit_nuls}) {
        quoting_options options = make_options(static_cast<qs>(style), flags, "", "<", ">");
        quoting_options marked = options;
        set_char_quoting(&marked, '\x7F', 1);
        for (const std::string &input : inputs) {
          if (input.find('\x7F') != std::string::npos) continue;
          ASSERT_EQ(hex_of(quoted(input, marked)), hex_of(quoted(input, options)))
              << locale << " style " << style << " flags " << flags << " input " << hex_of(input);
        }
      }
    }
  }
  use_locale("C");
}

TEST(QuotingEngine, PlainRunsInEveryPosition) {
  // A special byte at every offset of a long plain run, so that it falls at each place within
  // a copied block and at the edges of one.
  use_locale("C");
  for (size_t length : {15u, 16u, 17u, 31u, 32u, 33u, 64u}) {
    for (size_t at = 0; at < length; ++at) {
      std::string input(length, 'x');
      input[at] = '"';
      std::string expected = "\"" + input.substr(0, at) + "\\\"" + input.substr(at + 1) + "\"";
      EXPECT_EQ(quoted(input, make_options(qs::c)), expected) << length << " " << at;
      input[at] = '\'';
      expected = "'" + input.substr(0, at) + "'\\''" + input.substr(at + 1) + "'";
      EXPECT_EQ(quoted(input, make_options(qs::shell_always)), expected) << length << " " << at;
      EXPECT_EQ(quoted(input, make_options(qs::shell)), expected) << length << " " << at;
      input[at] = '\x01';
      // The dollar segment is closed by the next plain byte, or else by the closing quote.
      std::string rest = input.substr(at + 1);
      expected = "'" + input.substr(0, at) + "'$'\\001'" + (rest.empty() ? "" : "'" + rest + "'");
      EXPECT_EQ(quoted(input, make_options(qs::shell_escape)), expected) << length << " " << at;
      input[at] = '-';
      EXPECT_EQ(quoted(input, make_options(qs::shell)), input) << length << " " << at;
    }
  }
}

TEST(QuotingEngine, AllocatesNothing) {
  use_locale("C.UTF-8");
  std::string input = "caf\xC3\xA9 \x01\xFF 'x' \"y\" \\ ?\?= \xE2\x80\x99";
  char out[256];
  // The first call may load the charset alias table; that belongs to the process, not the call.
  quotearg_buffer(out, sizeof out, input.data(), input.size(), nullptr);
  quoting_options warm = make_options(qs::locale);
  quotearg_buffer(out, sizeof out, input.data(), input.size(), &warm);

  size_t before = allocation_calls;
  for (int style = 0; style <= static_cast<int>(qs::clocale); ++style) {
    for (int flags : {0, omit_quotes, trigraphs | omit_nuls}) {
      quoting_options options = make_options(static_cast<qs>(style), flags, ":");
      quotearg_buffer(out, sizeof out, input.data(), input.size(), &options);
      quotearg_buffer(nullptr, 0, input.c_str(), SIZE_MAX, &options);
    }
  }
  quoting_options custom = make_options(qs::custom, 0, "", "<<", ">>");
  quotearg_buffer(out, sizeof out, input.data(), input.size(), &custom);
  EXPECT_EQ(allocation_calls, before);
  use_locale("C");
}

double seconds_now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(QuotingEngine, LongInputsCostLinearTime) {
  // One MiB of each pattern that could make a careless engine quadratic: closing-quote checks
  // at every position, characters cut off, runs of escapes, NUL-terminated input whose length
  // is needed. Quadratic work on a MiB takes minutes; linear work well under a second.
  const size_t size = 1 << 20;
  struct pattern {
    const char *locale;
    const char *unit;
  };
  const pattern patterns[] = {
      {"C.UTF-8", "\xE2\x80"},
      {"C.UTF-8", "\xE2\x80\x99"},
      {"C.UTF-8", "a"},
      {"C.UTF-8", "\xC3\xA9"},
      {"C", "??"},
      {"C", "\\\x01"},
      {"C", "'"},
      {"C.UTF-8", "\xFF"},
      {"zh_CN.GB18030", "\xA1\xAF"},
  };
  std::vector<char> out(8 * size + 64);
  for (const pattern &p : patterns) {
    ASSERT_TRUE(use_locale(p.locale));
    std::string input;
    while (input.size() < size) input += p.unit;
    for (int style = 1; style <= static_cast<int>(qs::custom); ++style) {
      SCOPED_TRACE(std::string(p.locale) + " " + hex_of(p.unit) + " style " +
                   std::to_string(style));
      quoting_options options =
          make_options(static_cast<qs>(style), trigraphs, "", "\xE2\x80\x98", "\xE2\x80\x99");
      double start = seconds_now();
      size_t length = quotearg_buffer(out.data(), out.size(), input.c_str(), SIZE_MAX, &options);
      double taken = seconds_now() - start;
      EXPECT_GE(length, input.size());
      EXPECT_LT(taken, 10.0);  // generous for sanitizers and a busy machine
    }
  }
  use_locale("C");
}

}  // namespace
