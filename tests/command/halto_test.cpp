// halto tests - the command in a real process: arguments, status, output.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "catalogue_text.h"
#include "expected_texts.h"
#include "subprocess.h"
#include "temp_folder.h"
#include "time_scale.h"

namespace {

const std::string hint = try_help();

// The same environment with the messages kept English (there is no "en" catalogue), so that a
// test about something else can run in a locale whose catalogue is installed. musl's gettext
// reads no LANGUAGE: there the message locale's catalogue still applies.
process_options in_english(std::vector<std::string> env) {
  env.push_back("LANGUAGE=en");
  return {.env = std::move(env)};
}

// A run that must end without waiting is given operands whose wait would last ten minutes or
// more, and is timed against a bound far below that and far above the slowest start (halto
// under valgrind on a busy machine takes seconds to start). Its child is killed at twice the
// bound, so a wait that takes place breaks the bound unmistakably.
constexpr double no_wait_bound = 60;

process_options without_a_wait(std::vector<std::string> env) {
  return {.env = std::move(env), .timeout_seconds = 2 * no_wait_bound};
}

std::string joined(const std::vector<std::string> &args) {
  std::string text;
  for (const std::string &a : args) text += "[" + a + "]";
  return text;
}

TEST(Command, MissingOperand) {
  process_result r = run_halto({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "halto: missing operand\n" + hint);
}

TEST(Command, HelpIsTheWholeText) {
  for (const char *option : {"--help", "--he", "--h"}) {
    SCOPED_TRACE(option);
    process_result r = run_halto({option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, help_text("halto", true));
  }
}

TEST(Command, TheNameStartedUnderShowsInUsageLinesDiagnosticsAndHint) {
  struct row {
    const char *argv0;
    const char *name;  // in the diagnostics, the hint and the usage lines
  };
  const row rows[] = {
      {"halto", "halto"},
      {"./bin/halto", "./bin/halto"},
      {"/opt/x/.libs/lt-halto", "halto"},
      {"/opt/x/.libs/halto", "halto"},
      {".libs/lt-halto", ".libs/lt-halto"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.argv0);
    const std::string name = r.name;

    process_result help = run_halto_as(r.argv0, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, help_text(name, true));  // the footer keeps the program's own name

    process_result missing = run_halto_as(r.argv0, {});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, name + ": missing operand\n" + try_help(name));

    process_result invalid = run_halto_as(r.argv0, {"5x"});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.out, "");
    EXPECT_EQ(invalid.err, invalid_interval(quoted_without_locale("5x"), name));

    // getopt names the program by argv[0] as it came.
    process_result option = run_halto_as(r.argv0, {"-1"});
    EXPECT_EQ(option.status, 1);
    EXPECT_EQ(option.err, invalid_option('1', r.argv0) + try_help(name));

    process_result version = run_halto_as(r.argv0, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, version_banner());
  }
}

// The translation line is left out where the message locale's name begins with "en_". LANGUAGE
// keeps the texts themselves English everywhere; the name of the message locale still decides.
TEST(Command, TheTranslationLineOnlyOutsideEnglishMessageLocales) {
  // Locales named "en" and "en_GB", made from a compiled one, to see the name decide.
  const scoped_temp_folder scratch("halto-locales");
  const std::string &folder = scratch.path;
  ASSERT_FALSE(folder.empty());
  const std::string english = std::string(HALTO_TEST_LOCALES) + "/en_US.UTF-8";
  ASSERT_EQ(symlink(english.c_str(), (folder + "/en").c_str()), 0);
  ASSERT_EQ(symlink(english.c_str(), (folder + "/en_GB").c_str()), 0);
  const std::string test_locales = std::string("LOCPATH=") + HALTO_TEST_LOCALES;
  const std::string made_locales = "LOCPATH=" + folder;

  const char german[] = "de_DE.UTF-8";
  const char french[] = "fr_FR.UTF-8";
  struct row {
    std::vector<std::string> env;
    bool translation_line;
    // With musl, which ignores LANGUAGE, the message locale where it has a catalogue, whose
    // help begins with its own first line; null where the help is the English one there too.
    const char *musl_messages;
  };
  const row rows[] = {
      {{"PATH=/usr/bin:/bin"}, true, nullptr},
      {locale_env("C"), true, nullptr},
      {locale_env("POSIX"), true, nullptr},
      {locale_env("C.UTF-8"), true, nullptr},
      {locale_env("en_US.UTF-8"), false, nullptr},
      {locale_env("de_DE.UTF-8"), true, german},
      {locale_env("fr_FR.UTF-8"), true, french},
      {{test_locales, "LANG=de_DE.UTF-8", "LC_MESSAGES=en_US.UTF-8"}, false, nullptr},
      {{test_locales, "LANG=en_US.UTF-8", "LC_MESSAGES=de_DE.UTF-8"}, true, german},
      {{test_locales, "LANG=en_US.UTF-8", "LC_MESSAGES=C"}, true, nullptr},
      {{test_locales, "LANG=en_US.UTF-8"}, false, nullptr},
      {{test_locales, "LC_ALL=de_DE.UTF-8", "LC_MESSAGES=en_US.UTF-8"}, true, german},
      {{made_locales, "LC_MESSAGES=en"}, true, nullptr},
      {{made_locales, "LC_MESSAGES=en_GB"}, false, nullptr},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(joined(r.env));
    process_options options = in_english(r.env);
    options.build_catalogues = true;
    process_result result = run_halto({"--help"}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    if (halto_on_musl && r.musl_messages != nullptr) {
      // The usage text is the help's beginning up to its first blank line, "%s" for the name.
      const std::string help = help_text("%s", false);
      std::string first_line =
          catalogue_text(r.musl_messages, help.substr(0, help.find("\n\n") + 2));
      first_line.erase(first_line.find('\n'));
      for (size_t name; (name = first_line.find("%s")) != std::string::npos;)
        first_line.replace(name, 2, "halto");
      EXPECT_EQ(result.out.substr(0, first_line.size() + 1), first_line + "\n");
      EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'),
                r.translation_line ? 15 : 14);
    } else {
      EXPECT_EQ(result.out, help_text("halto", r.translation_line));
    }
  }
}

TEST(Command, VersionBanner) {
  for (const char *option : {"--version", "--vers", "--v"}) {
    SCOPED_TRACE(option);
    process_result r = run_halto({option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, version_banner());
  }
  process_result german = run_halto({"--version"}, in_english(locale_env("de_DE.UTF-8")));
  EXPECT_EQ(german.status, 0);
  if (halto_on_musl) {
    // LANGUAGE has no say: the German banner, as without it.
    EXPECT_NE(german.out, version_banner());
    EXPECT_EQ(german.out, run_halto({"--version"}, {.env = locale_env("de_DE.UTF-8")}).out);
  } else {
    EXPECT_EQ(german.out, version_banner());
  }
}

// Anything that looks like an option, other than a sole --help or --version, is refused by
// getopt (its own wording, in the C locale here), then the hint; there is no wait, not even
// for the operands of ten minutes beside the options.
TEST(Command, OptionsAreRefused) {
  struct row {
    std::vector<std::string> args;
    const char *diagnostic;
    const char *musl_diagnostic;  // musl's getopt words it so, and names "-" for "--" alike
  };
  const row rows[] = {
      {{"-h"}, "halto: invalid option -- 'h'\n",
       "halto: unrecognized option: h\n"},
      {{"-v"}, "halto: invalid option -- 'v'\n",
       "halto: unrecognized option: v\n"},
      {{"-1"}, "halto: invalid option -- '1'\n",
       "halto: unrecognized option: 1\n"},
      {{"-1.5"}, "halto: invalid option -- '1'\n",
       "halto: unrecognized option: 1\n"},
      {{"--help=x"}, "halto: invalid option -- '-'\n",
       "halto: unrecognized option: -\n"},
      {{"--version=1"}, "halto: invalid option -- '-'\n",
       "halto: unrecognized option: -\n"},
      {{"--help", "--help"}, "halto: invalid option -- '-'\n",
       "halto: unrecognized option: -\n"},
      {{"--version", "--version"}, "halto: invalid option -- '-'\n",
       "halto: unrecognized option: -\n"},
      {{"--help", "600"}, "halto: invalid option -- '-'\n",
       "halto: unrecognized option: -\n"},
      {{"600", "--version"}, "halto: invalid option -- '-'\n",
       "halto: unrecognized option: -\n"},
      {{"600", "-1"}, "halto: invalid option -- '1'\n",
       "halto: unrecognized option: 1\n"},  // after an operand too
      {{"600", "x", "-s"}, "halto: invalid option -- 's'\n",
       "halto: unrecognized option: s\n"},  // before any operand is judged
  };
  for (const row &r : rows) {
    SCOPED_TRACE(joined(r.args));
    process_result result = run_halto(r.args, without_a_wait(locale_env("C")));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, (halto_on_musl ? r.musl_diagnostic : r.diagnostic) + hint);
    EXPECT_LT(result.seconds, no_wait_bound);
  }
}

// With POSIXLY_CORRECT set, to any value, options are looked for only before the first
// operand: what follows it is an operand, "--" and "--help" included. The same arguments
// without it, for contrast. musl's getopt_long does not read POSIXLY_CORRECT: there the
// variable changes nothing, and the option diagnostics are musl's.
TEST(Command, PosixlyCorrectEndsTheOptionsAtTheFirstOperand) {
  struct row {
    std::vector<std::string> args;
    const char *posix_diagnostic;  // "" for a wait that takes place
    const char *diagnostic;
    const char *musl_diagnostic;   // with or without the variable
  };
  const row rows[] = {
      {{"1", "--", "2"}, "halto: invalid time interval '--'\n", "", ""},
      {{"1", "--help"}, "halto: invalid time interval '--help'\n",
       "halto: invalid option -- '-'\n", "halto: unrecognized option: -\n"},
      {{"0", "--version", "-1"},
       "halto: invalid time interval '--version'\nhalto: invalid time interval '-1'\n",
       "halto: invalid option -- '-'\n", "halto: unrecognized option: -\n"},
      {{"-0", "1"}, "halto: invalid option -- '0'\n", "halto: invalid option -- '0'\n",
       "halto: unrecognized option: 0\n"},
  };
  auto expect_outcome = [](const process_result &result, const char *diagnostic) {
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, *diagnostic == '\0' ? 0 : 1);
    EXPECT_EQ(result.err, *diagnostic == '\0' ? "" : diagnostic + hint);
  };
  for (const row &r : rows) {
    SCOPED_TRACE(joined(r.args));
    for (const char *value : {"1", ""}) {
      std::vector<std::string> env = locale_env("C");
      env.push_back(std::string("POSIXLY_CORRECT=") + value);
      expect_outcome(run_halto(r.args, {.env = env}),
                     halto_on_musl ? r.musl_diagnostic : r.posix_diagnostic);
    }
    expect_outcome(run_halto(r.args, {.env = locale_env("C")}),
                   halto_on_musl ? r.musl_diagnostic : r.diagnostic);
  }
}

// "-0" after an operand is an operand under POSIXLY_CORRECT: halto 1 -0 waits a second. It
// is an option without it, and always with musl.
TEST(Command, PosixlyCorrectWaitsForAnOperandThatLooksLikeAnOption) {
  const std::string option_diagnostic =
      halto_on_musl ? "halto: unrecognized option: 0\n" : "halto: invalid option -- '0'\n";
  std::vector<std::string> env = locale_env("C");
  env.push_back("POSIXLY_CORRECT=1");
  process_result posix = run_halto({"1", "-0"}, {.env = env});
  EXPECT_EQ(posix.out, "");
  if (halto_on_musl) {
    EXPECT_EQ(posix.status, 1);
    EXPECT_EQ(posix.err, option_diagnostic + hint);
  } else {
    EXPECT_EQ(posix.status, 0);
    EXPECT_EQ(posix.err, "");
    EXPECT_GE(posix.seconds, 1);
  }
  process_result plain = run_halto({"1", "-0"}, {.env = locale_env("C")});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err, option_diagnostic + hint);
}

// getopt_long's diagnostics come from the C library's own catalogue, in the locale that halto
// sets up before its option scan. Only a machine with the C library's German messages shows
// the difference. musl's getopt_long has no translations: its words are the same in every
// locale.
TEST(Command, OptionDiagnosticsFollowTheLocale) {
  if (!halto_on_musl && access("/usr/share/locale/de/LC_MESSAGES/libc.mo", R_OK) != 0)
    GTEST_SKIP() << "the C library has no German messages here (Debian package libc-l10n, "
                    "which tests/setup.sh installs)";
  const std::vector<std::string> rows[] = {{"-x"}, {"5", "-x"}, {"-x", "--", "5"}};
  for (const std::vector<std::string> &args : rows) {
    SCOPED_TRACE(joined(args));
    process_result c = run_halto(args, {.env = locale_env("C")});
    process_result german = run_halto(args, {.env = locale_env("de_DE.UTF-8")});
    const std::string c_line = c.err.substr(0, c.err.find('\n') + 1);
    const std::string german_line = german.err.substr(0, german.err.find('\n') + 1);
    EXPECT_EQ(german.status, 1);
    if (halto_on_musl) {
      EXPECT_EQ(c_line, "halto: unrecognized option: x\n");
      EXPECT_EQ(german_line, c_line);
      continue;
    }
    EXPECT_EQ(c_line, "halto: invalid option -- 'x'\n");
    EXPECT_EQ(german_line.rfind("halto: ", 0), 0u) << german.err;
    EXPECT_NE(german_line.find('x'), std::string::npos) << german.err;
    EXPECT_NE(german_line, c_line);
  }
}

TEST(Command, InvalidOperandsAreReported) {
  struct row {
    std::vector<std::string> args;
    const char *shown;
  };
  const row rows[] = {
      {{""}, "''"},
      {{"-"}, "'-'"},
      {{"5ss"}, "'5ss'"},
      {{"5 "}, "'5 '"},
      {{"5S"}, "'5S'"},
      {{"5M"}, "'5M'"},
      {{"5x"}, "'5x'"},
      {{"s"}, "'s'"},
      {{"nan"}, "'nan'"},
      {{"NaN"}, "'NaN'"},
      {{"nans"}, "'nans'"},
      {{"nan(123)"}, "'nan(123)'"},
      {{"1e400"}, "'1e400'"},
      {{"1e400s"}, "'1e400s'"},
      {{"1e-310"}, "'1e-310'"},
      {{"1,5"}, "'1,5'"},
      {{"1e"}, "'1e'"},
      {{"0x1p"}, "'0x1p'"},
      {{"infinite"}, "'infinite'"},
      {{"--", "-1"}, "'-1'"},
      {{"--", "-inf"}, "'-inf'"},
      {{"--", "-1e-310"}, "'-1e-310'"},
      {{"--", "-1e-300"}, "'-1e-300'"},  // below zero, however little
      {{"--", "--"}, "'--'"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(joined(r.args));
    process_result result = run_halto(r.args, {.env = locale_env("C")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, invalid_interval(r.shown));
  }
}

TEST(Command, EveryInvalidOperandGetsItsOwnLineThenOneHint) {
  process_result r = run_halto({"100", "x", "200", "5S", "", "300", "1,5", "0.5"},
                               without_a_wait(locale_env("C")));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "halto: invalid time interval 'x'\n"
            "halto: invalid time interval '5S'\n"
            "halto: invalid time interval ''\n"
            "halto: invalid time interval '1,5'\n" +
                hint);
  EXPECT_LT(r.seconds, no_wait_bound);  // the valid ones add up to 600.5 s: no wait took place
}

// Operands that add up to no time at all (CommandWait.ZeroWaitsAskForNoTime shows the wait
// they ask for).
const std::vector<std::string> zero_waits[] = {
    {"--"},
    {"--", "-0"},
    {"--", "-0.0e5d"},
    {"0"},
    {"0s", "0m", "0h", "0d"},
    {"0x0"},
    {"1e-400"},
    {"1e-400d"},
    {"--", "-1e-400"},  // below zero, but it rounds to -0, which is no wait
    {" \t0"},
    {"0", "--"},
    {".0", "0."},
};

TEST(Command, ZeroWaitsEndAtOnce) {
  for (const std::vector<std::string> &args : zero_waits) {
    SCOPED_TRACE(joined(args));
    process_result r = run_halto(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_LT(r.seconds, 0.5 * time_scale());
  }
}

TEST(Command, WaitsForTheSumOfItsOperands) {
  struct row {
    std::vector<std::string> args;
    double seconds;
  };
  const row rows[] = {
      {{"0.3", "0.2"}, 0.5},
      {{"0.0025m", "0.05s"}, 0.2},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(joined(r.args));
    process_result result = run_halto(r.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_GE(result.seconds, r.seconds);
    EXPECT_LT(result.seconds, r.seconds + 0.4 * time_scale());
  }
}

// What musl, whose gettext reads no LANGUAGE, writes before and after the bad operand where
// the message locale is `locale`: the text of its catalogue (English where it leaves one
// untranslated), "halto" in place of the program's name.
std::string musl_interval_prefix(const std::string &locale) {
  const std::string text = catalogue_text(locale, "invalid time interval %s");
  return "halto: " + text.substr(0, text.find("%s"));
}
std::string musl_hint(const std::string &locale) {
  std::string text = catalogue_text(locale, "Try '%s --help' for more information.\n");
  const size_t name = text.find("%s");
  return name == std::string::npos ? text : text.replace(name, 2, "halto");
}

// "." is the decimal point in every locale, and "," never is.
TEST(Command, NumbersAreReadTheCWayInEveryLocale) {
  for (const char *locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(locale);
    process_options options = in_english(locale_env(locale));
    options.build_catalogues = true;
    process_result good = run_halto({"0.1"}, options);
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.err, "");
    EXPECT_GE(good.seconds, 0.1);

    // The quotation marks are the locale's own; only what surrounds them is checked here.
    process_result bad = run_halto({"1,5"}, options);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    const std::string prefix =
        halto_on_musl ? musl_interval_prefix(locale) : "halto: invalid time interval ";
    const std::string end = halto_on_musl ? musl_hint(locale) : hint;
    EXPECT_EQ(bad.err.substr(0, prefix.size()), prefix);
    EXPECT_NE(bad.err.find("1,5", prefix.size()), std::string::npos);
    ASSERT_GE(bad.err.size(), end.size());
    EXPECT_EQ(bad.err.substr(bad.err.size() - end.size()), end);
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 2);
  }
}

TEST(Command, AnEndlessWaitDoesNotEndOnItsOwn) {
  // Long enough for halto to start and be waiting, under valgrind too.
  process_result r = run_halto({"inf"}, {.timeout_seconds = 0.3 * time_scale()});
  EXPECT_TRUE(r.timed_out);
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// The same command built with nanosleep replaced by a recorder (tests/probes/nanosleep_probe.cpp):
// it shows the time values of waits too long to take place; the fourth piece ends it with 99.
class CommandWait : public testing::Test {
 protected:
  void SetUp() override {
    log_name = testing::TempDir() + "halto_probe_XXXXXX";
    int fd = mkstemp(log_name.data());
    ASSERT_GE(fd, 0);
    close(fd);
  }
  void TearDown() override { unlink(log_name.c_str()); }

  process_result run_probe(const std::vector<std::string> &args,
                           std::vector<std::string> extra_env = {}) {
    std::ofstream(log_name, std::ios::trunc).close();
    std::vector<std::string> argv = {"halto"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HALTO_PROBE_LOG=" + log_name};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    return run_process(HALTO_SLEEP_PROBE, argv, {.env = env, .build_catalogues = true});
  }

  std::string pieces() const {
    std::ifstream log(log_name);
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
  }

  std::string log_name;
};

TEST_F(CommandWait, EachOperandAddsItsSeconds) {
  struct row {
    std::vector<std::string> args;
    const char *pieces;
    int status = 0;  // 99: the recorder ended a long wait after its fourth piece
  };
  const row rows[] = {
      {{"1.5m", "30"}, "120 0\n"},
      {{"5"}, "5 0\n"},
      {{"5s"}, "5 0\n"},
      {{" \t5"}, "5 0\n"},
      {{"\n\v\f\r 5s"}, "5 0\n"},
      {{"+5"}, "5 0\n"},
      {{"2m"}, "120 0\n"},
      {{"2h"}, "7200 0\n"},
      {{"2d"}, "172800 0\n"},
      {{"0.5d"}, "43200 0\n"},
      {{"1.5"}, "1 500000000\n"},
      {{"1.1"}, "1 100000001\n"},
      // The nanoseconds of a product rounded once to a double, where x87 arithmetic keeps
      // more bits (the first two) or rounds twice (the third).
      {{"0.05"}, "0 50000000\n"},
      {{"0.999999999"}, "0 999999999\n"},
      {{"3.5150000000000002e-06"}, "0 3516\n"},
      {{"1e-300"}, "0 1\n"},
      // Sums rounded once to a double: rounded to the x87's 64 bits first and then to 53, the
      // first is 1 ns short, the second 1 ns over, the third 119 ns short (838599216 s and
      // 921411157 ns, of which the recorder sees the first pieces, the nanoseconds in the first).
      {{"0.20702", "587.5312"}, "587 738220001\n"},
      {{"0.07423", "940.79525"}, "940 869480000\n"},
      {{"9706d", "4.7402268664132885", "577.65295761825541", "234.52822667160035"},
       "2073600 921411157\n2073600 0\n2073600 0\n2073600 0\n", 99},
      {{"0x10"}, "16 0\n"},
      {{"0x1d"}, "29 0\n"},  // d is a hexadecimal digit here
      {{"0x1dd"}, "477 0\n"},
      {{"0x1h"}, "3600 0\n"},
      {{"0x1p-1"}, "0 500000000\n"},
      {{"1e3m"}, "60000 0\n"},
      {{"1E1"}, "10 0\n"},
      {{"--", "-0", "3"}, "3 0\n"},
      {{"--", "-1e-400", "3"}, "3 0\n"},
      {{"1", "--", "2"}, "3 0\n"},
      {{"1", "2m", "3h", "4d"}, "356521 0\n"},
      {{"24d"}, "2073600 0\n"},
      {{"25d"}, "2073600 0\n86400 0\n"},
      {{"48d", "0.5"}, "2073600 500000000\n2073600 0\n"},
      {{"48d", "1"}, "2073600 0\n2073600 0\n1 0\n"},
      {{"48d", "1.25"}, "2073600 250000000\n2073600 0\n1 0\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(joined(r.args));
    process_result result = run_probe(r.args);
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(pieces(), r.pieces);
  }
}

// Infinite and overflowing totals become the longest time value, waited in 24-day pieces
// without end.
TEST_F(CommandWait, InfiniteWaitsGoOnInPiecesOf24Days) {
  const std::vector<std::string> rows[] = {
      {"inf"},      {"INFINITY"}, {"Infinity"}, {"infs"}, {"infd"},       {"INFm"},
      {"1", "inf"}, {"1e308d"},   {"1e308", "1e308"}, {"1e308h", "5"}, {"9223372036854775808"},
  };
  for (const std::vector<std::string> &args : rows) {
    SCOPED_TRACE(joined(args));
    process_result result = run_probe(args);
    EXPECT_EQ(result.status, 99);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(pieces(), "2073600 999999999\n2073600 0\n2073600 0\n2073600 0\n");
  }
}

TEST_F(CommandWait, AFailedWaitIsReported) {
  process_result r = run_probe({"5"}, {"HALTO_PROBE_ERRNO=22", "LC_ALL=C"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "halto: cannot read realtime clock: Invalid argument\n");
  EXPECT_EQ(pieces(), "5 0\n");
}

TEST_F(CommandWait, ZeroWaitsAskForNoTime) {
  for (const std::vector<std::string> &args : zero_waits) {
    SCOPED_TRACE(joined(args));
    process_result result = run_probe(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(pieces(), "0 0\n");
  }
}

TEST_F(CommandWait, NoWaitAfterAnyInvalidOperand) {
  process_result r = run_probe({"1", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(pieces(), "");
}


// A run whose arguments are all valid intervals leaves the locale alone until a message needs
// it; "--" in front sends the same operands the full way, through the option screening. Both
// must wait alike and, where the wait fails, report alike, in the user's language. Setting up
// a locale that does not exist fails with an errno of its own, which must not replace the
// wait's.
TEST_F(CommandWait, QuietAndFullStartsWaitAndFailAlike) {
  const std::vector<std::string> rows[] = {
      {"0"}, {"1.5m", "30"}, {" \t5"}, {"+5"}, {"0x1d"}, {"1e-300"}, {"48d", "1.25"},
  };
  // The made-up locale cannot be loaded: its failed set-up must not change the reason given.
  for (const char *locale : {"C", "C.UTF-8", "de_DE.UTF-8", "xx_YY.UTF-8"}) {
    for (const char *probe_errno : {"", "HALTO_PROBE_ERRNO=22"}) {
      for (const std::vector<std::string> &args : rows) {
        SCOPED_TRACE(std::string(locale) + " " + probe_errno + " " + joined(args));
        std::vector<std::string> env = locale_env(locale);
        if (*probe_errno != '\0') env.push_back(probe_errno);
        process_result quiet = run_probe(args, env);
        std::string quiet_pieces = pieces();
        std::vector<std::string> full_args = {"--"};
        full_args.insert(full_args.end(), args.begin(), args.end());
        process_result full = run_probe(full_args, env);
        EXPECT_EQ(quiet.status, full.status);
        EXPECT_EQ(quiet.out, full.out);
        EXPECT_EQ(quiet.err, full.err);
        EXPECT_EQ(quiet_pieces, pieces());
        if (*probe_errno == '\0') {
          EXPECT_EQ(quiet.status, 0);
          EXPECT_EQ(quiet.err, "");
        } else {
          EXPECT_EQ(quiet.status, 1);
          // In German, the text of the catalogue the probe reads: this build's, unless no
          // mount namespace can show it where the probe looks, and then whatever is installed
          // there (English where nothing is, or where the entry is not translated). The C
          // library's own words follow in the locale's language either way.
          const bool in_german = std::string(locale) == "de_DE.UTF-8";
          const std::string message =
              in_german ? "halto: " + catalogue_text(locale, "cannot read realtime clock") + ": "
                        : "halto: cannot read realtime clock: Invalid argument\n";
          EXPECT_EQ(quiet.err.substr(0, message.size()), message);
        }
      }
    }
  }
}

// What the quiet start saves: the locale's files and the catalogue are never opened. The same
// operands behind "--" open them, which shows that the trace would see them.
TEST(Command, AQuietStartOpensNoLocaleFile) {
  const scoped_temp_folder scratch("halto-trace");
  const std::string &folder = scratch.path;
  ASSERT_FALSE(folder.empty());
  const std::string log = folder + "/trace";
  auto opened = [&](const std::vector<std::string> &args) {
    std::vector<std::string> argv = {"strace", "-f", "-qq", "-e", "trace=open,openat", "-o", log,
                                     HALTO_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = locale_env("de_DE.UTF-8");
    env.push_back("ASAN_OPTIONS=detect_leaks=0");  // the leak check refuses to run when traced
    process_result r = run_process("/usr/bin/strace", argv, {.env = env});
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream trace(log);
    std::stringstream text;
    text << trace.rdbuf();
    return text.str();
  };
  // The tail of a locale file's path: strace writes the bytes of the build tree's path that are
  // not ASCII as escapes.
  const std::string locale_files = "/de_DE.UTF-8/LC_";
  const std::string quiet = opened({"0", "0.001s"});
  // The trace saw the start; musl's loader is its C library and opens no file for it.
  if (!halto_on_musl) {
    EXPECT_NE(quiet.find("libc.so"), std::string::npos) << quiet;
  }
  EXPECT_EQ(quiet.find(locale_files), std::string::npos) << quiet;
  EXPECT_EQ(quiet.find(".mo\""), std::string::npos) << quiet;
  EXPECT_EQ(quiet.find("/usr/lib/locale/"), std::string::npos) << quiet;
  const std::string full = opened({"--", "0", "0.001s"});
  if (halto_on_musl) {
    // musl's setlocale reads no file, and its gettext opens the catalogue for the first text
    // it translates: a start that prints nothing opens none either way. The help shows that
    // the trace would see the catalogue.
    EXPECT_EQ(full.find(".mo\""), std::string::npos) << full;
    const std::string help = opened({"--help"});
    EXPECT_NE(help.find("/de/LC_MESSAGES/toolrack.mo\""), std::string::npos) << help;
  } else {
    EXPECT_NE(full.find(locale_files), std::string::npos) << full;
  }
}

}  // namespace
