// halto tests - the rejected operand in the command's diagnostic, quoted in the locale's marks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue_text.h"
#include "expected_texts.h"
#include "subprocess.h"

namespace {

// A run reading this build's catalogues, whose texts catalogue_text gives.
process_result run_halto_in(const char *locale, const std::vector<std::string> &args,
                            const char *language = nullptr) {
  std::vector<std::string> env = locale_env(locale);
  env.push_back("CHARSETALIASDIR=" HALTO_TEST_LOCALES "/no-alias-file-here");
  if (language != nullptr) env.push_back(std::string("LANGUAGE=") + language);
  return run_halto(args, {.env = env, .build_catalogues = true});
}

TEST(QuotedOperand, LocaleMarksInUtf8) {
  process_result r = run_halto_in("C.UTF-8", {"5x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, invalid_interval("\xE2\x80\x98" "5x\xE2\x80\x99"));
}

TEST(QuotedOperand, ApostrophesInTheCLocale) {
  process_result r = run_halto_in("C", {"5x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, invalid_interval("'5x'"));
}

TEST(QuotedOperand, ClosingMarkInsideIsEscaped) {
  process_result r = run_halto_in("C.UTF-8", {"5\xE2\x80\x99x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, invalid_interval("\xE2\x80\x98" "5\\\xE2\x80\x99x\xE2\x80\x99"));
  r = run_halto_in("C", {"it's"});
  EXPECT_EQ(r.err, invalid_interval("'it\\'s'"));
}

TEST(QuotedOperand, InvalidByteAsOctalEscape) {
  process_result r = run_halto_in("C.UTF-8", {"5\xFF"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, invalid_interval("\xE2\x80\x98" "5\\377\xE2\x80\x99"));
  r = run_halto_in("C", {"1", "x\ty"});
  EXPECT_EQ(r.err, invalid_interval("'x\\ty'"));
  // The C locale has one byte a character and no printable one above 0x7F: musl's too, which
  // reads each such byte as a character of its own but prints none of them.
  r = run_halto_in("C", {"\x80\xE9t\xFF"});
  EXPECT_EQ(r.err, invalid_interval("'\\200\\351t\\377'"));
}

// The text of the catalogue for `locale` for `msgid`, its one directive filled with `value`.
std::string filled(const std::string &locale, const std::string &msgid, const std::string &value) {
  std::string text = catalogue_text(locale, msgid);
  const size_t directive = text.find("%s");
  return directive == std::string::npos ? text : text.replace(directive, 2, value);
}

// English messages, so that no catalogue names the marks. musl has no GB18030 locale and reads
// no LANGUAGE: the locale is UTF-8 there, and the Chinese catalogue gives text and marks (the
// UTF-8 marks where it leaves them untranslated).
TEST(QuotedOperand, GB18030Marks) {
  const std::string locale = "zh_CN.GB18030";
  process_result r = run_halto_in(locale.c_str(), {"5x"}, "en");
  EXPECT_EQ(r.status, 1);
  if (!halto_on_musl) {
    EXPECT_EQ(r.err, invalid_interval("\xA1\xAE" "5x\xA1\xAF"));
    return;
  }
  const std::string opening = catalogue_text(locale, "`"), closing = catalogue_text(locale, "'");
  const std::string quoted = (opening == "`" ? "\u2018" : opening) + "5x" +
                             (closing == "'" ? "\u2019" : closing);
  EXPECT_EQ(r.err, "halto: " + filled(locale, "invalid time interval %s", quoted) + "\n" +
                       filled(locale, "Try '%s --help' for more information.\n", "halto"));
}

}  // namespace
