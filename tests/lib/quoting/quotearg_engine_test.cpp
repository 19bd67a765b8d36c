// halto tests - the quoting engine: every style's rules on known inputs, in real locales.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <string_view>
#include <vector>

#include "quotearg.h"
#include "allocation_wraps.h"
#include "clock.h"
#include "quoting_test_support.h"

namespace {

using namespace std::string_view_literals;
using qs = quoting_style;
constexpr int omit_nuls = QUOTING_FLAG_OMIT_NULS;
constexpr int omit_quotes = QUOTING_FLAG_OMIT_OUTER_QUOTES;
constexpr int trigraphs = QUOTING_FLAG_BREAK_TRIGRAPHS;

struct engine_case {
  const char *locale;
  quoting_style style;
  int flags;
  const char *escaped;  // bytes of the extra escape set
  std::string_view input;
  std::string_view expected;
  const char *left_quote = nullptr;
  const char *right_quote = nullptr;
};

const engine_case engine_cases[] = {
    // Empty input.
    {"C", qs::literal, 0, "", ""sv, ""sv},
    {"C", qs::escape, 0, "", ""sv, ""sv},
    {"C", qs::c_maybe, 0, "", ""sv, ""sv},
    {"C", qs::shell, 0, "", ""sv, "''"sv},
    {"C", qs::shell, omit_quotes, "", ""sv, "''"sv},
    {"C", qs::shell_always, 0, "", ""sv, "''"sv},
    {"C", qs::shell_always, omit_quotes, "", ""sv, "''"sv},
    {"C", qs::shell_escape, 0, "", ""sv, "''"sv},
    {"C", qs::shell_escape, omit_quotes, "", ""sv, "''"sv},
    {"C", qs::shell_escape_always, 0, "", ""sv, "''"sv},
    {"C", qs::shell_escape_always, omit_quotes, "", ""sv, "''"sv},
    {"C", qs::c, 0, "", ""sv, "\"\""sv},
    {"C", qs::c, omit_quotes, "", ""sv, ""sv},
    {"C", qs::locale, 0, "", ""sv, "''"sv},
    {"C", qs::clocale, 0, "", ""sv, "\"\""sv},
    {"C.UTF-8", qs::locale, 0, "", ""sv, "\xE2\x80\x98\xE2\x80\x99"sv},
    {"C.UTF-8", qs::clocale, 0, "", ""sv, "\xE2\x80\x98\xE2\x80\x99"sv},
    {"C.UTF-8", qs::locale, omit_quotes, "", ""sv, ""sv},
    {"C", qs::clocale, omit_quotes, "", ""sv, ""sv},
    {"C", qs::custom, 0, "", ""sv, "<<>>"sv, "<<", ">>"},
    {"C", qs::custom, omit_quotes, "", ""sv, ""sv, "<<", ">>"},

    // NUL bytes.
    {"C", qs::c, 0, "", "a\x00" "b"sv, "\"a\\0b\""sv},
    {"C", qs::c, 0, "", "a\x00" "1"sv, "\"a\\0001\""sv},
    {"C", qs::c, 0, "", "a\x00"sv, "\"a\\0\""sv},
    {"C", qs::shell_escape_always, 0, "", "a\x00" "1"sv, "'a'$'\\0''1'"sv},
    {"C", qs::shell, 0, "", "a\x00" "b"sv, "a\x00" "b"sv},
    {"C", qs::shell, omit_nuls, "", "a\x00" "b"sv, "ab"sv},
    {"C", qs::shell, omit_nuls, "", "\x00\x00"sv, "''"sv},
    {"C", qs::literal, 0, "", "a\x00" "b"sv, "a\x00" "b"sv},
    {"C", qs::literal, omit_nuls, "", "a\x00" "b"sv, "ab"sv},
    {"C", qs::literal, omit_nuls, "", "\x00" "a\x00\x00" "b\x00"sv, "ab"sv},
    // A NUL's escape is one escape: a digit of the extra escape set does not split it.
    {"C", qs::c, 0, "0", "a\x00" "b"sv, "\"a\\0b\""sv},
    {"C", qs::c, 0, "01", "a\x00" "1"sv, "\"a\\000\\061\""sv},
    {"C", qs::escape, 0, "0", "\x00" "0"sv, "\\000\\060"sv},

    // Shell styles.
    {"C", qs::shell, 0, "", "abc"sv, "abc"sv},
    {"C", qs::shell, 0, "", "a b"sv, "'a b'"sv},
    {"C", qs::shell, 0, "", "#a"sv, "'#a'"sv},
    {"C", qs::shell, 0, "", "a#"sv, "a#"sv},
    {"C", qs::shell, 0, "", "~a"sv, "'~a'"sv},
    {"C", qs::shell, 0, "", "a~"sv, "a~"sv},
    {"C", qs::shell, 0, "", "{"sv, "'{'"sv},
    {"C", qs::shell, 0, "", "{a"sv, "{a"sv},
    // bash expands braces: a "{" with a "}" after it brings in the quotes.
    {"C", qs::shell, 0, "", "{a,b}"sv, "'{a,b}'"sv},
    {"C", qs::shell_escape, 0, "", "x{1..3}"sv, "'x{1..3}'"sv},
    {"C", qs::shell, 0, "", "{}"sv, "'{}'"sv},
    {"C", qs::shell_always, omit_quotes, "", "a{b}"sv, "'a{b}'"sv},
    {"C", qs::shell, 0, "", "}a{"sv, "}a{"sv},
    // A "}" with no "{" before it is a plain byte, however many follow.
    {"C", qs::shell, 0, "", "a}}"sv, "a}}"sv},
    {"C", qs::shell, 0, "", "}}"sv, "}}"sv},
    {"C", qs::shell_escape, 0, "", "}x}"sv, "}x}"sv},
    {"C", qs::shell, 0, "", "a}b}"sv, "a}b}"sv},
    {"C", qs::c_maybe, 0, "", "{a,b}"sv, "{a,b}"sv},
    {"C", qs::shell_escape, 0, "", "}"sv, "'}'"sv},
    {"C", qs::shell, 0, "", "a?"sv, "'a?'"sv},
    {"C", qs::shell, 0, "", "a@b"sv, "a@b"sv},
    {"C", qs::shell, 0, "", "a\ab"sv, "a\ab"sv},
    {"C", qs::shell, 0, "", "a\x01" "b"sv, "a\x01" "b"sv},
    {"C", qs::shell, 0, "", "a\tb"sv, "'a\tb'"sv},
    {"C", qs::shell, 0, "", "a\nb"sv, "'a\nb'"sv},
    {"C", qs::shell, 0, "", "a\rb"sv, "'a\rb'"sv},
    {"C", qs::shell_always, 0, "", "it's"sv, "'it'\\''s'"sv},
    {"C", qs::shell_escape_always, 0, "", "a\tb"sv, "'a'$'\\t''b'"sv},
    {"C", qs::shell_escape, 0, "", "a\tb"sv, "'a'$'\\t''b'"sv},
    {"C", qs::shell_escape_always, omit_quotes, "", "a\tb"sv, "'a\tb'"sv},
    {"C", qs::shell_escape_always, 0, "", "a\tb\x01" "c"sv, "'a'$'\\t''b'$'\\001''c'"sv},
    {"C", qs::shell_escape_always, 0, "", "a\x01\x02" "b"sv, "'a'$'\\001\\002''b'"sv},
    {"C", qs::shell_escape_always, 0, "", "a\t'b"sv, "'a'$'\\t'\\''b'"sv},
    {"C", qs::shell_escape_always, 0, "", "\t"sv, "''$'\\t'"sv},
    {"C.UTF-8", qs::shell_escape_always, 0, "", "a\xC2\x85" "b"sv, "'a'$'\\302\\205''b'"sv},
    {"C.UTF-8", qs::shell_escape_always, 0, "", "a\xC3\xA9" "b"sv, "'a\xC3\xA9" "b'"sv},
    {"C", qs::shell_escape, 0, "", "a\ab"sv, "'a'$'\\a''b'"sv},
    {"C.UTF-8", qs::shell, 0, "", "a\xC3\xA9" "b"sv, "a\xC3\xA9" "b"sv},
    // BIG5 characters whose second byte is special to a shell.
    {"zh_TW.BIG5", qs::shell, 0, "", "\xA4["sv, "'\xA4['"sv},
    {"zh_TW.BIG5", qs::shell, 0, "", "\xA4\\"sv, "'\xA4\\'"sv},
    {"zh_TW.BIG5", qs::shell, 0, "", "\xA4^"sv, "'\xA4^'"sv},
    {"zh_TW.BIG5", qs::shell, 0, "", "\xA4`"sv, "'\xA4`'"sv},
    {"zh_TW.BIG5", qs::shell, 0, "", "\xA4|"sv, "'\xA4|'"sv},
    {"zh_TW.BIG5", qs::shell, 0, "", "\xA4]"sv, "\xA4]"sv},
    {"zh_TW.BIG5", qs::shell, 0, "", "a\xA4\\b"sv, "'a\xA4\\b'"sv},
    {"zh_TW.BIG5", qs::c, 0, "", "\xA4\\"sv, "\"\xA4\\\""sv},
    // A brace inside a character is none; a "}" inside one still counts after a "{".
    {"zh_TW.BIG5", qs::shell, 0, "", "\xA4{}"sv, "\xA4{}"sv},
    {"zh_TW.BIG5", qs::shell, 0, "", "{\xA4}"sv, "'{\xA4}'"sv},
    // GB18030: a four-byte form cut off by the end of the input is one sequence; two of its
    // bytes and then an ASCII byte are invalid, and the ASCII byte keeps its own rule.
    {"zh_CN.GB18030", qs::escape, 0, "", "\x81" "0"sv, "\\201\\060"sv},
    {"zh_CN.GB18030", qs::escape, 0, "", "\xA8" "9'"sv, "\\2509'"sv},
    {"zh_CN.GB18030", qs::shell_always, 0, "", "a\xA8" "9'"sv, "'a\xA8" "9'\\'''"sv},
    {"zh_CN.GB18030", qs::shell, 0, "", "\xA8" "9\\"sv, "'\xA8" "9\\'"sv},
    {"zh_CN.GB18030", qs::shell, 0, "", "\x81" "0|"sv, "'\x81" "0|'"sv},

    // A backslash at the end.
    {"C", qs::c, 0, "", "a\\"sv, "\"a\\\\\""sv},
    {"C", qs::c_maybe, 0, "", "a\\"sv, "a\\"sv},
    {"C", qs::shell, 0, "", "a\\"sv, "'a\\'"sv},
    {"C", qs::shell_always, 0, "", "a\\"sv, "'a\\'"sv},
    {"C", qs::shell_escape, 0, "", "a\\"sv, "'a\\'"sv},
    {"C", qs::shell_escape_always, 0, "", "a\\"sv, "'a\\'"sv},
    {"C", qs::escape, 0, "", "a\\"sv, "a\\\\"sv},
    {"C", qs::locale, 0, "", "a\\"sv, "'a\\\\'"sv},

    // The C styles.
    {"C", qs::c, trigraphs, "", "?\?(x"sv, "\"?\"\"?(x\""sv},
    {"C", qs::c, 0, "", "?\?(x"sv, "\"?\?(x\""sv},
    {"C", qs::c_maybe, trigraphs, "", "?\?(x"sv, "\"?\"\"?(x\""sv},
    {"C", qs::c, trigraphs, "", "?\?\?="sv, "\"?\?\"\"?=\""sv},
    {"C", qs::c, trigraphs, "", "?\?a"sv, "\"?\?a\""sv},
    {"C", qs::c, trigraphs, "", "?\?"sv, "\"?\?\""sv},
    {"C", qs::c_maybe, 0, "", "say \"hi\""sv, "\"say \\\"hi\\\"\""sv},
    {"C", qs::c_maybe, 0, "", "a'b"sv, "a'b"sv},
    {"C", qs::c, omit_quotes, "", "a\"b"sv, "\"a\\\"b\""sv},
    {"C.UTF-8", qs::c, 0, "", "caf\xC3\xA9"sv, "\"caf\xC3\xA9\""sv},
    {"C", qs::c, 0, "", "caf\xC3\xA9"sv, "\"caf\\303\\251\""sv},
    {"C.UTF-8", qs::c, 0, "", "\xC2\x85"sv, "\"\\302\\205\""sv},
    {"C", qs::c, 0, "", "\a\b\f\v\t\n\r\x7F"sv, "\"\\a\\b\\f\\v\\t\\n\\r\\177\""sv},

    // Locale marks.
    {"C", qs::locale, 0, "", "it's"sv, "'it\\'s'"sv},
    {"C", qs::clocale, 0, "", "say \"hi\""sv, "\"say \\\"hi\\\"\""sv},
    {"C.UTF-8", qs::locale, 0, "", "x\xE2\x80\x99y"sv,
     "\xE2\x80\x98x\\\xE2\x80\x99y\xE2\x80\x99"sv},
    {"C.UTF-8", qs::locale, 0, "", "x\xE2\x80\x98y"sv, "\xE2\x80\x98x\xE2\x80\x98y\xE2\x80\x99"sv},
    {"C.UTF-8", qs::locale, 0, "", "x\xE2\x80"sv, "\xE2\x80\x98x\\342\\200\xE2\x80\x99"sv},
    {"C.UTF-8", qs::locale, 0, "", "\xFF"sv, "\xE2\x80\x98\\377\xE2\x80\x99"sv},
    {"C.UTF-8", qs::locale, omit_quotes, "", "ab"sv, "ab"sv},
    {"C.UTF-8", qs::locale, omit_quotes, "", "x\xE2\x80\x99y"sv,
     "\xE2\x80\x98x\\\xE2\x80\x99y\xE2\x80\x99"sv},
    {"zh_CN.GB18030", qs::locale, 0, "", "x"sv, "\xA1\xAEx\xA1\xAF"sv},
    {"zh_CN.GB18030", qs::clocale, 0, "", "x\xA1\xAF"sv, "\xA1\xAEx\\\xA1\xAF\xA1\xAF"sv},
    {"en_US.ISO-8859-1", qs::locale, 0, "", "x"sv, "'x'"sv},
    {"C.UTF-8", qs::escape, 0, "", "\xC3"sv, "\\303"sv},
    {"C", qs::escape, 0, "", "\xC3"sv, "\\303"sv},
    {"en_US.ISO-8859-1", qs::escape, 0, "", "\xC3"sv, "\xC3"sv},
    {"en_US.ISO-8859-1", qs::c, 0, "", "caf\xC3\xA9"sv, "\"caf\xC3\xA9\""sv},
    // A byte met again in one input gets the same answer as the first time: an invalid byte,
    // a lead byte that was invalid only for what followed it, a printable and an unprintable
    // byte of a single-byte locale.
    {"C.UTF-8", qs::escape, 0, "", "\xFF" "a\xFF"sv, "\\377a\\377"sv},
    {"C.UTF-8", qs::c, 0, "", "\xC3(\xC3\xA9\xC3"sv, "\"\\303(\xC3\xA9\\303\""sv},
    {"en_US.ISO-8859-1", qs::c, 0, "", "\xC3\x01\xC3\x01"sv, "\"\xC3\\001\xC3\\001\""sv},
    // Bytes above ASCII that a style leaving its quotes off must look at in their character: a
    // continuation byte inside one is not a byte on its own, and a two-byte lead begins a
    // printable character.
    {"C.UTF-8", qs::c_maybe, 0, "", "\xC3\xA9"sv, "\xC3\xA9"sv},
    {"C.UTF-8", qs::shell_escape, 0, "", "caf\xC3\xA9"sv, "caf\xC3\xA9"sv},
    {"C.UTF-8", qs::c_maybe, 0, "", "\x80" "a"sv, "\"\\200a\""sv},
    {"C.UTF-8", qs::shell, 0, "", "\x80" "a"sv, "\x80" "a"sv},
    {"C.UTF-8", qs::escape, 0, "", "\xC2\xA9\xC2"sv, "\xC2\xA9\\302"sv},
    // Control bytes and NUL bytes written as they are, or dropped, where escapes are off.
    {"C", qs::shell_always, 0, "", "a\x00\a\tb"sv, "'a\x00\a\tb'"sv},
    {"C", qs::shell_always, omit_nuls, "", "a\x00\a\tb"sv, "'a\a\tb'"sv},
    {"C.UTF-8", qs::shell, omit_nuls, "", "\x00\x01\n"sv, "'\x01\n'"sv},
    {"C", qs::custom, 0, "", "a>>b>"sv, "<<a\\>>b>>>"sv, "<<", ">>"},
    {"C", qs::custom, omit_quotes, "", "a>>b"sv, "<<a\\>>b>>"sv, "<<", ">>"},
    {"C", qs::custom, 0, "", "a\\"sv, "a\\\\"sv, "", ""},

    // The extra escape set.
    {"C", qs::c, 0, ":", "a:b"sv, "\"a\\:b\""sv},
    {"C", qs::escape, 0, ":", "a:b"sv, "a\\:b"sv},
    {"C", qs::locale, 0, ":", "a:b"sv, "'a\\:b'"sv},
    {"C", qs::c_maybe, 0, ":", "a:b"sv, "\"a:b\""sv},
    {"C", qs::shell, 0, ":", "a:b"sv, "'a:b'"sv},
    {"C", qs::shell_always, 0, ":", "a:b"sv, "'a:b'"sv},
    {"C", qs::shell_escape_always, 0, ":", "a:b"sv, "'a:b'"sv},
    {"C", qs::literal, 0, ":", "a:b"sv, "a:b"sv},
    {"C", qs::c_maybe, 0, "\\", "a\\b"sv, "a\\b"sv},
    // Letter escapes in the set: the letter still, or the quotes where the set ends the pass.
    {"C", qs::c, 0, "\t", "a\tb"sv, "\"a\\tb\""sv},
    {"C", qs::shell, 0, "\a", "a\ab"sv, "'a\ab'"sv},
    {"C", qs::escape, 0, "a", "aaaaaaaaaaaaaaaaaa"sv,
     "\\141\\141\\141\\141\\141\\141\\141\\141\\141"
     "\\141\\141\\141\\141\\141\\141\\141\\141\\141"sv},
    // A byte of the set whose backslash form reads as another escape in C: its octal escape.
    {"C", qs::c, 0, "n", "nan"sv, "\"\\156a\\156\""sv},
    {"C", qs::escape, 0, "xuUE78", "xuUE78"sv, "\\170\\165\\125\\105\\067\\8"sv},
    // "o" and "N" begin the braced escapes \o{...} and \N{...}; "O" and "q" begin none.
    {"C", qs::c, 0, "oN", "o{7}N{A}"sv, "\"\\157{7}\\116{A}\""sv},
    {"C", qs::escape, 0, "NOoq", "NOoq"sv, "\\116\\O\\157\\q"sv},
    {"C", qs::custom, 0, "o", "no"sv, "<n\\157>"sv, "<", ">"},
    {"C", qs::custom, 0, "t", "t"sv, "<\\164>"sv, "<", ">"},
    {"C", qs::locale, 0, "c", "c"sv, "'\\c'"sv},
    {"C", qs::c_maybe, 0, "n", "nan"sv, "\"nan\""sv},
};

std::string case_trace(const engine_case &k, bool nul_terminated) {
  return std::string(k.locale) + " style " + std::to_string(static_cast<int>(k.style)) + " flags " +
         std::to_string(k.flags) + " escaped \"" + k.escaped + "\" input " +
         hex_of(std::string(k.input)) + (nul_terminated ? " (NUL-terminated)" : "");
}

TEST(QuotingEngine, KnownCases) {
  for (const engine_case &k : engine_cases) {
    ASSERT_TRUE(use_locale(k.locale)) << k.locale;
    quoting_options options =
        make_options(k.style, k.flags, k.escaped, k.left_quote, k.right_quote);
    std::string input(k.input);
    std::string expected(k.expected);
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
            const std::string text = whole.bytes.substr(0, length);
            ASSERT_EQ(short_buffer_problem(whole, text), "");
            for (size_t size = 0; size <= length; ++size)
              ASSERT_EQ(short_buffer_problem(store_into(size, input, options), text), "");
          }
        }
      }
    }
  }
  use_locale("C");
}

TEST(QuotingEngine, EmptyInputByLengthReadsNoByte) {
  // The length says the input is empty, so the text it points at is never read: an empty text
  // brings in a shell's quotes, and the other styles give their empty forms.
  use_locale("C");
  const char *other_text = "abc";
  struct empty_case {
    quoting_style style;
    const char *expected;
  };
  const empty_case cases[] = {
      {qs::shell, "''"},     {qs::shell_escape, "''"}, {qs::shell_always, "''"},
      {qs::c_maybe, ""},     {qs::c, "\"\""},         {qs::literal, ""},
      {qs::escape, ""},      {qs::locale, "''"},
  };
  for (const empty_case &k : cases) {
    SCOPED_TRACE(static_cast<int>(k.style));
    quoting_options options = make_options(k.style);
    char out[64];
    memset(out, 'x', sizeof out);
    size_t length = quotearg_buffer(out, sizeof out, other_text, 0, &options);
    EXPECT_EQ(std::string(out, length), k.expected);
    EXPECT_EQ(out[length], '\0');
  }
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
      double start = monotonic_seconds();
      size_t length = quotearg_buffer(out.data(), out.size(), input.c_str(), SIZE_MAX, &options);
      double taken = monotonic_seconds() - start;
      EXPECT_GE(length, input.size());
      EXPECT_LT(taken, 10.0);  // generous for sanitizers and a busy machine
    }
  }
  use_locale("C");
}

}  // namespace
