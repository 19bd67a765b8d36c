// halto tests - the real binary with the real compiled catalogues, in real locales.
#include <string.h>

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "subprocess.h"

namespace {

const std::string locpath = "LOCPATH=" HALTO_TEST_LOCALES;

// The catalogues are compiled into the build tree; a binary built to read them from anywhere
// else (an installed prefix) cannot be tested against them here.
class Translation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (strcmp(HALTO_LOCALE_DIR, HALTO_BUILD_DIR "/locale") != 0)
      GTEST_SKIP() << "halto reads its catalogues from " HALTO_LOCALE_DIR
                      "; configure with -DHALTO_LOCALE_DIR=" HALTO_BUILD_DIR "/locale";
  }
};

process_result run_halto(const std::vector<std::string> &args, std::vector<std::string> env) {
  std::vector<std::string> argv = {"halto"};
  argv.insert(argv.end(), args.begin(), args.end());
  process_options options;
  options.env = std::move(env);
  return run_process(HALTO_BINARY, argv, options);
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string german_hint = "Weitere Informationen mit „halto --help“.\n";
const std::string french_hint = "Essayez «\u00a0halto --help\u00a0» pour plus d’informations.\n";
const std::string english_hint = "Try 'halto --help' for more information.\n";

// Diagnostics on standard error: the message, the operand in the catalogue's marks (or the
// encoding's marks where no catalogue applies), then the hint.
TEST_F(Translation, DiagnosticsFollowTheMessageLanguage) {
  struct row {
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::string err;
  };
  const row rows[] = {
      {locale_env("de_DE.UTF-8"), {}, "halto: Operand fehlt\n" + german_hint},
      {locale_env("de_DE.UTF-8"), {"5x"}, "halto: ungültiges Zeitintervall „5x“\n" + german_hint},
      // What printf %f writes in this locale is still no number here.
      {locale_env("de_DE.UTF-8"),
       {"0,500000", "1", "2h5"},
       "halto: ungültiges Zeitintervall „0,500000“\n"
       "halto: ungültiges Zeitintervall „2h5“\n" +
           german_hint},
      {locale_env("fr_FR.UTF-8"), {}, "halto: opérande manquant\n" + french_hint},
      {locale_env("fr_FR.UTF-8"), {"5x"}, "halto: intervalle de temps invalide «\u00a05x\u00a0»\n" + french_hint},
      {locale_env("en_US.UTF-8"), {}, "halto: missing operand\n" + english_hint},
      {locale_env("en_US.UTF-8"), {"5x"}, "halto: invalid time interval ‘5x’\n" + english_hint},
      {locale_env("zh_CN.GB18030"), {}, "halto: missing operand\n" + english_hint},
      {locale_env("zh_CN.GB18030"),
       {"5x"},
       "halto: invalid time interval \xA1\xAE" "5x\xA1\xAF\n" + english_hint},
      // LANGUAGE picks the first language with a catalogue, and only outside the C locale.
      {{locpath, "LC_ALL=de_DE.UTF-8", "LANGUAGE=it:fr:de"},
       {"5x"},
       "halto: intervalle de temps invalide «\u00a05x\u00a0»\n" + french_hint},
      {{locpath, "LC_ALL=de_DE.UTF-8", "LANGUAGE=en"},
       {"5x"},
       "halto: invalid time interval ‘5x’\n" + english_hint},
      {{locpath, "LC_ALL=C", "LANGUAGE=de"}, {"5x"}, "halto: invalid time interval '5x'\n" + english_hint},
      {{locpath, "LANG=en_US.UTF-8", "LC_MESSAGES=de_DE.UTF-8"}, {}, "halto: Operand fehlt\n" + german_hint},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.env.back() + (r.args.empty() ? "" : " " + r.args[0]));
    process_result result = run_halto(r.args, r.env);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, r.err);
  }
}

// The whole help is translated: no line of the English help is left, the layout (blank lines,
// the command to type for the info manual) is kept, and the translation line is there unless
// the message locale is an English one.
TEST_F(Translation, HelpFollowsTheMessageLanguage) {
  process_result english = run_halto({"--help"}, locale_env("C.UTF-8"));
  ASSERT_EQ(english.status, 0);
  const std::vector<std::string> english_lines = lines_of(english.out);
  ASSERT_EQ(english_lines.size(), 15u);

  struct row {
    std::vector<std::string> env;
    std::string first_line;
    std::string translation_line;  // empty: none
    std::string last_line;
  };
  const row rows[] = {
      {locale_env("de_DE.UTF-8"), "Aufruf: halto ZAHL[SUFFIX]...",
       "Übersetzungsfehler in halto an <https://toolrack.orvane.example/translation/>",
       "oder lokal verfügbar mit: info '(toolrack) halto invocation'"},
      {locale_env("fr_FR.UTF-8"), "Utilisation\u00a0: halto NOMBRE[SUFFIXE]...",
       "Erreurs de traduction de halto\u00a0: <https://toolrack.orvane.example/translation/>",
       "ou disponible localement via\u00a0: info '(toolrack) halto invocation'"},
      // German text, but the message locale's name is English: no translation line.
      {{locpath, "LC_ALL=en_US.UTF-8", "LANGUAGE=de"}, "Aufruf: halto ZAHL[SUFFIX]...", "",
       "oder lokal verfügbar mit: info '(toolrack) halto invocation'"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.env.back());
    process_result result = run_halto({"--help"}, r.env);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = lines_of(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), r.first_line);
    EXPECT_EQ(lines.back(), r.last_line);
    for (const std::string &line : english_lines) {
      if (line.empty()) continue;
      EXPECT_EQ(result.out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), ""), 2);
    bool has_translation_line = !r.translation_line.empty();
    EXPECT_EQ(lines.size(), english_lines.size() - (has_translation_line ? 0 : 1));
    if (has_translation_line) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), r.translation_line), lines.end());
    }
  }

  // No catalogue for these languages: the English help, with the translation line only where
  // the locale's name does not start with "en_".
  process_result american = run_halto({"--help"}, locale_env("en_US.UTF-8"));
  process_result chinese = run_halto({"--help"}, locale_env("zh_CN.GB18030"));
  const std::string english_translation_line =
      "Report halto translation bugs to <https://toolrack.orvane.example/translation/>\n";
  std::string without_line = english.out;
  without_line.erase(without_line.find(english_translation_line), english_translation_line.size());
  EXPECT_EQ(chinese.out, english.out);
  EXPECT_EQ(american.out, without_line);
}

TEST_F(Translation, VersionBannerAndWriteError) {
  process_result german = run_halto({"--version"}, locale_env("de_DE.UTF-8"));
  EXPECT_EQ(german.status, 0);
  const std::vector<std::string> lines = lines_of(german.out);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1].rfind("Copyright © ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "Lizenz MIT: <https://toolrack.orvane.example/licence/>.");
  EXPECT_EQ(lines[6], "Geschrieben von Mira Castellan und Tomas Lindqvist.");

  process_result french = run_halto({"--version"}, locale_env("fr_FR.UTF-8"));
  EXPECT_NE(french.out.find("\nÉcrit par Mira Castellan et Tomas Lindqvist.\n"), std::string::npos);

  process_options full;
  full.env = locale_env("de_DE.UTF-8");
  full.stdout_mode = stream_mode::dev_full;
  process_result lost = run_process(HALTO_BINARY, {"halto", "--help"}, full);
  EXPECT_EQ(lost.status, 1);
  // The system's own text for the error follows, in whatever language the C library has.
  EXPECT_EQ(lost.err.rfind("halto: Schreibfehler: ", 0), 0u) << lost.err;
}

// The way the manuals show to hand a computed number to halto works under a decimal-comma
// locale, in a real shell; the plain way fails there.
TEST_F(Translation, ManualsPortableNumberExampleWorks) {
  std::string folder = HALTO_BINARY;
  folder.erase(folder.rfind('/'));
  const std::vector<std::string> env = {locpath, "PATH=" + folder + ":/usr/bin:/bin",
                                        "LANG=de_DE.UTF-8"};
  process_options options;
  options.env = env;
  process_result portable = run_process(
      "/bin/bash", {"bash", "-c", "seconds=0.05; halto \"$(LC_NUMERIC=C printf '%f' \"$seconds\")\""},
      options);
  EXPECT_EQ(portable.status, 0) << portable.err;
  EXPECT_EQ(portable.err, "");

  process_result plain = run_process(
      "/bin/bash", {"bash", "-c", "seconds=0.05; halto \"$(printf '%f' \"$seconds\" 2>/dev/null)\""},
      options);
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.err.find("halto: ungültiges Zeitintervall „0,"), std::string::npos) << plain.err;
}

}  // namespace
