// halto tests - the locale gate: the first reader of the locale runs the set-up put off.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subprocess.h"

namespace {

// The probe in `locale`, with no alias file to rename its encoding.
process_result run_probe(const char *locale, const std::vector<std::string> &args) {
  std::vector<std::string> env = locale_env(locale);
  env.push_back("CHARSETALIASDIR=" HALTO_TEST_LOCALES "/no-alias-file-here");
  std::vector<std::string> argv = {"deferred_locale_probe"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(DEFERRED_LOCALE_PROBE, argv, {.env = env});
}

// A quote that asks for no quotation marks, and so for no translated text, is the first step
// that reads the locale: its characters are the locale's, not the bytes of the C locale's.
TEST(LocaleGate, QuotingBeforeAnyTextReadsTheLocale) {
  struct quote_case {
    const char *locale, *style, *input, *expected;
    bool musl_has_it;  // musl reads every locale but C and POSIX as UTF-8
  };
  const quote_case cases[] = {
      {"de_DE.UTF-8", "c", "\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\"", true},
      {"de_DE.UTF-8", "shell-escape", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true},
      {"de_DE.UTF-8", "escape", "a\xE2\x82\xAC", "a\xE2\x82\xAC", true},
      {"ja_JP.EUC-JP", "c", "\xA4\xA2", "\"\xA4\xA2\"", false},
      // The same bytes escaped in the C locale: what the rows above keep, the locale keeps.
      {"C", "c", "\xC3\xA9t\xC3\xA9", "\"\\303\\251t\\303\\251\"", true},
  };
  for (const quote_case &c : cases) {
    if (halto_on_musl && !c.musl_has_it) continue;
    SCOPED_TRACE(std::string(c.locale) + " " + c.style);
    process_result r = run_probe(c.locale, {c.style, c.input});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(c.expected) + "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(LocaleGate, EncodingNameBeforeAnyTextIsTheLocales) {
  process_result r = run_probe("de_DE.UTF-8", {"charset"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "UTF-8\n");
}

}  // namespace
