// halto tests - the real binary with the real compiled catalogues, in real locales.

#include <stdio.h>

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "catalogue_text.h"
#include "catalogue_view.h"
#include "display_columns.h"
#include "expected_texts.h"
#include "subprocess.h"

namespace {

const std::string locpath = "LOCPATH=" HALTO_TEST_LOCALES;

// The real catalogues: this build's, or the installed ones for an installed binary.
class Translation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!build_catalogues_problem().empty()) GTEST_SKIP() << build_catalogues_problem();
  }
};

// A run in the environment `env` that reads this build's catalogues.
process_options reading_catalogues(std::vector<std::string> env) {
  return {.env = std::move(env), .build_catalogues = true};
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
const std::string chinese_hint = "请尝试执行“halto --help”以获取更多信息。\n";

// The English help as lines, in a locale without a catalogue.
std::vector<std::string> english_help_lines() {
  process_result english = run_halto({"--help"}, reading_catalogues(locale_env("C.UTF-8")));
  EXPECT_EQ(english.status, 0);
  EXPECT_LT(widest_line(english.out), 80) << english.out;
  return lines_of(english.out);
}

// The whole help is translated: no line of the English help is left, the layout (blank lines,
// the number of lines) is kept, and the translation line is there or not.
void expect_translated_help(const std::string &help, const std::vector<std::string> &english_lines,
                            bool has_translation_line) {
  const std::vector<std::string> lines = lines_of(help);
  for (const std::string &line : english_lines) {
    if (line.empty()) continue;
    EXPECT_EQ(help.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ""), 2);
  EXPECT_EQ(lines.size(), english_lines.size() - (has_translation_line ? 0 : 1));
}

// Whether a run whose messages are in `locale` shows the translations written out here for the
// texts `msgids`: true where its catalogue translates them all. A text the catalogue leaves in
// English, as one changed in the sources is until a translator has reviewed it, is named here,
// and the catalogues_translated test fails for it; the run is then only asked to show the
// English text of each, up to its first directive, in `shown` (when given).
bool translations_apply(const std::string &locale, const std::vector<std::string> &msgids,
                        const std::string *shown = nullptr) {
  const std::vector<std::string> untranslated = untranslated_texts(locale, msgids);
  for (const std::string &text : untranslated) {
    std::printf("%s: the catalogue leaves \"%s\" in English\n", locale.c_str(), text.c_str());
    const std::string head = text.substr(0, text.find('%'));
    // A quotation mark of its own comes out as the encoding's mark, not as itself.
    if (shown != nullptr && head.size() > 1) {
      EXPECT_NE(shown->find(head), std::string::npos) << *shown;
    }
  }
  return untranslated.empty();
}

const std::string missing_operand = "missing operand";
const std::string invalid_interval_text = "invalid time interval %s";
const std::string hint_text = "Try '%s --help' for more information.\n";

// Diagnostics on standard error: the message, the operand in the catalogue's marks (or the
// encoding's marks where no catalogue applies), then the hint.
TEST_F(Translation, DiagnosticsFollowTheMessageLanguage) {
  // musl's gettext reads no LANGUAGE, and musl has no locale of another encoding than UTF-8:
  // a GB18030 locale is UTF-8 there, with the catalogue of its language. musl_err is what it
  // gives where that makes a difference, from the catalogue for musl_messages; empty where it
  // gives err. `messages` is the locale whose catalogue gives err; empty: English texts.
  struct row {
    std::string messages;
    std::vector<std::string> env;
    std::vector<std::string> args;
    std::string err;
    std::string musl_err = "";
    std::string musl_messages = "";
  };
  const row rows[] = {
      {"de_DE", locale_env("de_DE.UTF-8"), {}, "halto: Operand fehlt\n" + german_hint},
      {"de_DE", locale_env("de_DE.UTF-8"), {"5x"},
       "halto: ungültiges Zeitintervall „5x“\n" + german_hint},
      // What printf %f writes in this locale is still no number here.
      {"de_DE", locale_env("de_DE.UTF-8"),
       {"0,500000", "1", "2h5"},
       "halto: ungültiges Zeitintervall „0,500000“\n"
       "halto: ungültiges Zeitintervall „2h5“\n" +
           german_hint},
      {"fr_FR", locale_env("fr_FR.UTF-8"), {}, "halto: opérande manquant\n" + french_hint},
      {"fr_FR", locale_env("fr_FR.UTF-8"), {"5x"},
       "halto: intervalle de temps invalide «\u00a05x\u00a0»\n" + french_hint},
      {"", locale_env("en_US.UTF-8"), {}, "halto: missing operand\n" + english_hint},
      {"", locale_env("en_US.UTF-8"), {"5x"},
       "halto: invalid time interval ‘5x’\n" + english_hint},
      // English messages in a GB18030 locale: the encoding's own marks.
      {"", {locpath, "LC_ALL=zh_CN.GB18030", "LANGUAGE=en"},
       {},
       "halto: missing operand\n" + english_hint,
       "halto: 缺少操作数\n" + chinese_hint, "zh_CN"},
      {"", {locpath, "LC_ALL=zh_CN.GB18030", "LANGUAGE=en"},
       {"5x"},
       "halto: invalid time interval \xA1\xAE" "5x\xA1\xAF\n" + english_hint,
       "halto: 无效的时间间隔“5x”\n" + chinese_hint, "zh_CN"},
      // LANGUAGE picks the first language with a catalogue, and only outside the C locale.
      {"fr_FR", {locpath, "LC_ALL=de_DE.UTF-8", "LANGUAGE=sv:fr:de"},
       {"5x"},
       "halto: intervalle de temps invalide «\u00a05x\u00a0»\n" + french_hint,
       "halto: ungültiges Zeitintervall „5x“\n" + german_hint, "de_DE"},
      {"", {locpath, "LC_ALL=de_DE.UTF-8", "LANGUAGE=en"},
       {"5x"},
       "halto: invalid time interval ‘5x’\n" + english_hint,
       "halto: ungültiges Zeitintervall „5x“\n" + german_hint, "de_DE"},
      {"", {locpath, "LC_ALL=C", "LANGUAGE=de"}, {"5x"},
       "halto: invalid time interval '5x'\n" + english_hint},
      {"de_DE", {locpath, "LANG=en_US.UTF-8", "LC_MESSAGES=de_DE.UTF-8"}, {},
       "halto: Operand fehlt\n" + german_hint},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.env.back() + (r.args.empty() ? "" : " " + r.args[0]));
    process_result result = run_halto(r.args, reading_catalogues(r.env));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    const bool musl_row = halto_on_musl && !r.musl_err.empty();
    const std::string &messages = musl_row ? r.musl_messages : r.messages;
    std::vector<std::string> texts = {r.args.empty() ? missing_operand : invalid_interval_text,
                                      hint_text};
    if (!r.args.empty()) texts.insert(texts.end(), {"`", "'"});
    if (!messages.empty() && !translations_apply(messages, texts, &result.err)) continue;
    EXPECT_EQ(result.err, musl_row ? r.musl_err : r.err);
  }
}

// The whole help is translated: no line of the English help is left, the layout (blank lines,
// the command to type for the info manual) is kept, and the translation line is there unless
// the message locale is an English one.
TEST_F(Translation, HelpFollowsTheMessageLanguage) {
  process_result english = run_halto({"--help"}, reading_catalogues(locale_env("C.UTF-8")));
  ASSERT_EQ(english.status, 0);
  const std::vector<std::string> english_lines = lines_of(english.out);
  ASSERT_EQ(english_lines.size(), 15u);
  ASSERT_EQ(english_help_lines(), english_lines);

  struct row {
    std::string messages;  // the locale whose catalogue gives the help
    std::vector<std::string> env;
    std::string first_line;
    std::string translation_line;  // empty: none
    std::string last_line;
    bool musl_english = false;  // musl, which ignores LANGUAGE: the English help, no such line
  };
  const row rows[] = {
      {"de_DE", locale_env("de_DE.UTF-8"), "Aufruf: halto ZAHL[SUFFIX]...",
       "Übersetzungsfehler in halto an <https://toolrack.orvane.example/translation/>",
       "oder lokal verfügbar mit: info '(toolrack) halto invocation'"},
      {"fr_FR", locale_env("fr_FR.UTF-8"), "Utilisation\u00a0: halto NOMBRE[SUFFIXE]...",
       "Erreurs de traduction de halto\u00a0: <https://toolrack.orvane.example/translation/>",
       "ou disponible localement via\u00a0: info '(toolrack) halto invocation'"},
      // German text, but the message locale's name is English: no translation line.
      {"de_DE", {locpath, "LC_ALL=en_US.UTF-8", "LANGUAGE=de"}, "Aufruf: halto ZAHL[SUFFIX]...", "",
       "oder lokal verfügbar mit: info '(toolrack) halto invocation'", true},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.env.back());
    process_result result = run_halto({"--help"}, reading_catalogues(r.env));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    if (halto_on_musl && r.musl_english) {
      EXPECT_EQ(result.out, help_text("halto", false));
      continue;
    }
    if (!translations_apply(r.messages, template_texts())) continue;
    const std::vector<std::string> lines = lines_of(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), r.first_line);
    EXPECT_EQ(lines.back(), r.last_line);
    bool has_translation_line = !r.translation_line.empty();
    expect_translated_help(result.out, english_lines, has_translation_line);
    if (has_translation_line) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), r.translation_line), lines.end());
    }
  }

  // No catalogue for these languages: the English help, with the translation line only where
  // the locale's name does not start with "en_".
  process_result american = run_halto({"--help"}, reading_catalogues(locale_env("en_US.UTF-8")));
  process_result chinese = run_halto({"--help"}, reading_catalogues(locale_env("zh_TW.BIG5")));
  const std::string english_translation_line =
      "Report halto translation bugs to <https://toolrack.orvane.example/translation/>\n";
  std::string without_line = english.out;
  without_line.erase(without_line.find(english_translation_line), english_translation_line.size());
  EXPECT_EQ(chinese.out, english.out);
  EXPECT_EQ(american.out, without_line);
}

// Every catalogue in a UTF-8 locale of its language, byte for byte: the first lines of the
// help, its last lines (the translation line and where the manual is), and a rejected operand
// in the catalogue's quotation marks with the hint after it.
struct language_case {
  const char *locale;
  std::string help_head;
  std::string help_tail;
  std::string rejected;
};

const language_case languages[] = {
    {"de_DE.UTF-8",
     "Aufruf: halto ZAHL[SUFFIX]...\n"
     "  oder: halto OPTION\n"
     "Wartet ZAHL Sekunden.  SUFFIX kann 's' für Sekunden (die Vorgabe), 'm' für\n",
     "Übersetzungsfehler in halto an <https://toolrack.orvane.example/translation/>\n"
     "Vollständige Dokumentation: <https://toolrack.orvane.example/halto>\n"
     "oder lokal verfügbar mit: info '(toolrack) halto invocation'\n",
     "halto: ungültiges Zeitintervall „5x“\n" + german_hint},
    {"fr_FR.UTF-8",
     "Utilisation\u00a0: halto NOMBRE[SUFFIXE]...\n"
     "         ou\u00a0: halto OPTION\n"
     "Attendre NOMBRE secondes.  SUFFIXE peut être 's' pour secondes (par défaut),\n",
     "Erreurs de traduction de halto\u00a0: <https://toolrack.orvane.example/translation/>\n"
     "Documentation complète\u00a0: <https://toolrack.orvane.example/halto>\n"
     "ou disponible localement via\u00a0: info '(toolrack) halto invocation'\n",
     "halto: intervalle de temps invalide «\u00a05x\u00a0»\n" + french_hint},
    {"es_ES.UTF-8",
     "Uso: halto NÚMERO[SUFIJO]...\n"
     "  o: halto OPCIÓN\n"
     "Espera NÚMERO segundos.  SUFIJO puede ser 's' para segundos (por omisión),\n",
     "Errores de traducción de halto: <https://toolrack.orvane.example/translation/>\n"
     "Documentación completa en: <https://toolrack.orvane.example/halto>\n"
     "o disponible localmente mediante: info '(toolrack) halto invocation'\n",
     "halto: intervalo de tiempo no válido «5x»\n"
     "Pruebe «halto --help» para más información.\n"},
    {"it_IT.UTF-8",
     "Uso: halto NUMERO[SUFFISSO]...\n"
     "  o: halto OPZIONE\n"
     "Attende NUMERO secondi.  SUFFISSO può essere 's' per i secondi (predefinito),\n",
     "Errori di traduzione di halto: <https://toolrack.orvane.example/translation/>\n"
     "Documentazione completa: <https://toolrack.orvane.example/halto>\n"
     "o disponibile localmente con: info '(toolrack) halto invocation'\n",
     "halto: intervallo di tempo non valido «5x»\n"
     "Usare «halto --help» per ulteriori informazioni.\n"},
    {"pt_BR.UTF-8",
     "Uso: halto NÚMERO[SUFIXO]...\n"
     " ou: halto OPÇÃO\n"
     "Aguarda NÚMERO segundos.  SUFIXO pode ser 's' para segundos (o padrão),\n",
     "Erros de tradução do halto: <https://toolrack.orvane.example/translation/>\n"
     "Documentação completa em: <https://toolrack.orvane.example/halto>\n"
     "ou disponível localmente via: info '(toolrack) halto invocation'\n",
     "halto: intervalo de tempo inválido “5x”\n"
     "Tente “halto --help” para mais informações.\n"},
    {"pl_PL.UTF-8",
     "Składnia: halto LICZBA[PRZYROSTEK]...\n"
     "     lub: halto OPCJA\n"
     "Czeka LICZBA sekund.  PRZYROSTEK może być 's' – sekundy (domyślnie),\n",
     "Błędy w tłumaczeniu halto: <https://toolrack.orvane.example/translation/>\n"
     "Pełna dokumentacja: <https://toolrack.orvane.example/halto>\n"
     "lub lokalnie za pomocą: info '(toolrack) halto invocation'\n",
     "halto: nieprawidłowy odstęp czasu „5x”\n"
     "Więcej informacji można uzyskać, wpisując „halto --help”.\n"},
    {"ja_JP.UTF-8",
     "使用法: halto 数値[接尾辞]...\n"
     "または: halto オプション\n"
     "数値で指定した秒数だけ一時停止します。接尾辞には 's'（秒、デフォルト）、\n",
     "halto の翻訳の誤りの報告先: <https://toolrack.orvane.example/translation/>\n"
     "完全なドキュメント: <https://toolrack.orvane.example/halto>\n"
     "ローカルで読む場合: info '(toolrack) halto invocation'\n",
     "halto: 「5x」は無効な時間間隔です\n"
     "詳しくは「halto --help」を実行してください。\n"},
    {"zh_CN.UTF-8",
     "用法：halto 数值[后缀]...\n"
     "  或：halto 选项\n"
     "暂停由数值指定的秒数。后缀可以是 's'（秒，默认值）、\n",
     "请将 halto 的翻译错误报告至 <https://toolrack.orvane.example/translation/>\n"
     "完整文档：<https://toolrack.orvane.example/halto>\n"
     "或在本地查看：info '(toolrack) halto invocation'\n",
     "halto: 无效的时间间隔“5x”\n"
     "请尝试执行“halto --help”以获取更多信息。\n"},
};

TEST_F(Translation, EveryLanguageInItsLocale) {
  const std::vector<std::string> english_lines = english_help_lines();
  ASSERT_FALSE(english_lines.empty());
  for (const language_case &language : languages) {
    SCOPED_TRACE(language.locale);
    process_result rejected = run_halto({"5x"}, reading_catalogues(locale_env(language.locale)));
    EXPECT_EQ(rejected.status, 1);
    EXPECT_EQ(rejected.out, "");
    if (translations_apply(language.locale, {invalid_interval_text, hint_text, "`", "'"},
                           &rejected.err)) {
      EXPECT_EQ(rejected.err, language.rejected);
    }

    process_result help = run_halto({"--help"}, reading_catalogues(locale_env(language.locale)));
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    if (!translations_apply(language.locale, template_texts())) continue;
    EXPECT_EQ(help.out.substr(0, language.help_head.size()), language.help_head);
    ASSERT_GE(help.out.size(), language.help_tail.size());
    EXPECT_EQ(help.out.substr(help.out.size() - language.help_tail.size()), language.help_tail);
    expect_translated_help(help.out, english_lines, true);
    // Every line as printed, the program's name and the addresses in it, under 80 columns.
    int widest = widest_line(help.out);
    EXPECT_GE(widest, 0) << help.out;
    EXPECT_LT(widest, 80) << help.out;
  }
}

// What iconv, in a process of its own, makes of `utf8` in `charset`; the empty string stays
// empty.
std::string iconv_from_utf8(const std::string &utf8, const std::string &charset) {
  process_options options;
  options.input = utf8;
  process_result converted =
      run_process("/usr/bin/iconv", {"iconv", "-f", "UTF-8", "-t", charset}, options);
  EXPECT_EQ(converted.status, 0) << converted.err;
  return converted.out;
}

// In a locale of another encoding the catalogue's texts and quotation marks come out converted
// to it: byte for byte what iconv makes of the run in the UTF-8 locale of the language.
TEST_F(Translation, CataloguesFollowTheLocaleEncoding) {
  // musl has no locale of another encoding than UTF-8: a locale named so is UTF-8 there, with
  // the catalogue of its language, and gives what the UTF-8 locale gives, byte for byte.
  struct row {
    const char *locale;
    const char *utf8_locale;
    const char *charset;
    std::string quoted;  // "5x" in the catalogue's marks, in the locale's encoding
    std::string musl_quoted;  // the same in UTF-8
  };
  const row rows[] = {
      {"zh_CN.GB18030", "zh_CN.UTF-8", "GB18030", "\xA1\xB0" "5x\xA1\xB1", "“5x”"},
      {"ja_JP.EUC-JP", "ja_JP.UTF-8", "EUC-JP", "\xA1\xD6" "5x\xA1\xD7", "「5x」"},
  };
  const std::vector<std::string> runs[] = {{"--help"}, {"--version"}, {"5x"}, {}};
  for (const row &r : rows) {
    for (const std::vector<std::string> &args : runs) {
      SCOPED_TRACE(std::string(r.locale) + (args.empty() ? "" : " " + args[0]));
      process_result utf8 = run_halto(args, reading_catalogues(locale_env(r.utf8_locale)));
      process_result legacy = run_halto(args, reading_catalogues(locale_env(r.locale)));
      EXPECT_EQ(legacy.status, utf8.status);
      if (halto_on_musl) {
        EXPECT_EQ(legacy.out, utf8.out);
        EXPECT_EQ(legacy.err, utf8.err);
        // Translated text, not English.
        process_result english = run_halto(args, reading_catalogues(locale_env("C.UTF-8")));
        EXPECT_NE(legacy.out + legacy.err, english.out + english.err);
        continue;
      }
      EXPECT_EQ(legacy.out, iconv_from_utf8(utf8.out, r.charset));
      EXPECT_EQ(legacy.err, iconv_from_utf8(utf8.err, r.charset));
      // Translated text, not English passed through unchanged.
      EXPECT_NE(legacy.out + legacy.err, utf8.out + utf8.err);
    }
    process_result rejected = run_halto({"5x"}, reading_catalogues(locale_env(r.locale)));
    const std::string &quoted = halto_on_musl ? r.musl_quoted : r.quoted;
    EXPECT_NE(rejected.err.find(quoted), std::string::npos) << rejected.err;
  }
}

TEST_F(Translation, VersionBannerAndWriteError) {
  process_result german = run_halto({"--version"}, reading_catalogues(locale_env("de_DE.UTF-8")));
  EXPECT_EQ(german.status, 0);
  const std::vector<std::string> lines = lines_of(german.out);
  ASSERT_EQ(lines.size(), 7u);
  if (translations_apply("de_DE", template_texts())) {
    EXPECT_EQ(lines[1].rfind("Copyright © ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "Lizenz MIT: <https://toolrack.orvane.example/licence/>.");
    EXPECT_EQ(lines[6], "Geschrieben von Mira Castellan und Tomas Lindqvist.");
  }

  process_result french = run_halto({"--version"}, reading_catalogues(locale_env("fr_FR.UTF-8")));
  EXPECT_EQ(french.status, 0);
  if (translations_apply("fr_FR", template_texts())) {
    EXPECT_NE(french.out.find("\nÉcrit par Mira Castellan et Tomas Lindqvist.\n"),
              std::string::npos);
  }

  process_options full;
  full.env = locale_env("de_DE.UTF-8");
  full.stdout_mode = stream_mode::dev_full;
  full.build_catalogues = true;
  process_result lost = run_process(HALTO_BINARY, {"halto", "--help"}, full);
  EXPECT_EQ(lost.status, 1);
  // The system's own text for the error follows, in whatever language the C library has.
  if (translations_apply("de_DE", {"write error"}, &lost.err)) {
    EXPECT_EQ(lost.err.rfind("halto: Schreibfehler: ", 0), 0u) << lost.err;
  }
}

// The way the manuals show to hand a computed number to halto works under a decimal-comma
// locale, in a real shell; the plain way fails there.
TEST_F(Translation, ManualsPortableNumberExampleWorks) {
  std::string folder = HALTO_BINARY;
  folder.erase(folder.rfind('/'));
  // bash reads the locales of the build machine's byte order, halto those of its own.
  const std::vector<std::string> env = {"LOCPATH=" HALTO_HOST_TEST_LOCALES,
                                        "HALTO_LOCPATH=" HALTO_TEST_LOCALES,
                                        "PATH=" + folder + ":/usr/bin:/bin", "LANG=de_DE.UTF-8"};
  process_options options;
  options.env = env;
  options.build_catalogues = true;
  process_result portable = run_process(
      "/bin/bash",
      {"bash", "-c",
       "seconds=0.05; LOCPATH=$HALTO_LOCPATH halto \"$(LC_NUMERIC=C printf '%f' \"$seconds\")\""},
      options);
  EXPECT_EQ(portable.status, 0) << portable.err;
  EXPECT_EQ(portable.err, "");

  process_result plain = run_process(
      "/bin/bash",
      {"bash", "-c", "seconds=0.05; LOCPATH=$HALTO_LOCPATH halto \"$(printf '%f' \"$seconds\" 2>/dev/null)\""},
      options);
  EXPECT_EQ(plain.status, 1);
  if (translations_apply("de_DE", {invalid_interval_text, "`"}, &plain.err)) {
    EXPECT_NE(plain.err.find("halto: ungültiges Zeitintervall „0,"), std::string::npos)
        << plain.err;
  }
}

}  // namespace
