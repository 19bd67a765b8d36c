// halto tests - quoted text read back by real readers: dash, bash and the C compiler; and the
// quoted operand in the command's own diagnostic.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "quotearg.h"
#include "quoting_test_support.h"
#include "subprocess.h"
#include "temp_folder.h"

namespace {

using qs = quoting_style;
constexpr size_t inputs_per_style = 3000;

class QuotingJudges : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_folder("halto-judges");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    use_locale("C");
    std::filesystem::remove_all(dir_);
  }

  std::string write_file(const std::string &name, const std::string &text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Quotes each input in `style` with `flags` in `locale`.
  static std::vector<std::string> quote_all(const std::vector<std::string> &inputs,
                                            const char *locale, qs style, int flags = 0) {
    EXPECT_TRUE(use_locale(locale)) << locale;
    quoting_options options = make_options(style, flags);
    std::vector<std::string> texts;
    for (const std::string &input : inputs) texts.push_back(quoted(input, options));
    return texts;
  }

  // Has `shell` (with `preamble` first) read each text as the one argument of printf, all in
  // one script run in `locale`; returns the words it printed, by input number.
  std::map<size_t, std::string> shell_reads(const char *shell, const std::string &preamble,
                                            const std::vector<std::string> &texts,
                                            const char *locale) {
    std::string script = preamble;
    for (size_t k = 0; k < texts.size(); ++k)
      script += "printf '%s\\0' " + std::to_string(k) + " " + texts[k] + "\n";
    std::string path = write_file("judge.sh", script);
    process_options options;
    options.env = locale_env(locale);
    options.timeout_seconds = 120;
    process_result r = run_process(shell, {shell, path}, options);
    EXPECT_TRUE(r.exited && r.status == 0) << shell << ": " << r.err;

    // The output alternates input numbers and words; a text read as several words shows up as
    // a word where a number should stand.
    std::map<size_t, std::string> words;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = r.out.find('\0', start)) != std::string::npos; start = end + 1)
      fields.push_back(r.out.substr(start, end - start));
    for (size_t k = 0; k + 1 < fields.size(); k += 2) {
      size_t number = std::stoul(fields[k]);
      if (std::to_string(number) != fields[k] || words.count(number) != 0) {
        ADD_FAILURE() << "output out of step at field " << k << ": " << hex_of(fields[k]);
        break;
      }
      words[number] = fields[k + 1];
    }
    return words;
  }

  // Checks that `shell` gives every input back from its text in `style`.
  void judge_shell(const char *shell, const std::string &preamble, qs style, int flags,
                   const std::vector<const char *> &locales = {"C", "C.UTF-8", "zh_CN.GB18030",
                                                               "zh_TW.BIG5"}) {
    const std::vector<std::string> inputs = generated_inputs(101, inputs_per_style, false);
    for (const char *locale : locales) {
      std::vector<std::string> texts = quote_all(inputs, locale, style, flags);
      std::map<size_t, std::string> words = shell_reads(shell, preamble, texts, locale);
      size_t failures = 0;
      for (size_t k = 0; k < inputs.size() && failures < 10; ++k) {
        auto found = words.find(k);
        if (found == words.end() || found->second != inputs[k]) {
          ++failures;
          ADD_FAILURE() << shell << " in " << locale << ", style " << static_cast<int>(style)
                        << ": input " << hex_of(inputs[k]) << " quoted as " << hex_of(texts[k])
                        << " read back as "
                        << (found == words.end() ? "nothing" : hex_of(found->second));
        }
      }
    }
  }

  // Has the C compiler compile each text as a string literal, in one program built with
  // `standard` ("" for the compiler's default dialect); returns the bytes of each literal.
  std::vector<std::string> compiler_reads(const std::vector<std::string> &texts,
                                          const std::string &standard) {
    std::string source = "#include <stdio.h>\n";
    std::string table;
    for (size_t k = 0; k < texts.size(); ++k) {
      source += "static const char s" + std::to_string(k) + "[] = " + texts[k] + ";\n";
      table += "{s" + std::to_string(k) + ", sizeof s" + std::to_string(k) + " - 1},\n";
    }
    source += "static const struct { const char *p; unsigned long n; } all[] = {\n" + table +
              "};\nint main(void) {\n"
              "  for (unsigned long k = 0; k < sizeof all / sizeof all[0]; ++k) {\n"
              "    printf(\"%lu:\", all[k].n);\n"
              "    fwrite(all[k].p, 1, all[k].n, stdout);\n"
              "  }\n"
              "  return 0;\n"
              "}\n";
    std::string path = write_file("judge.c", source);
    std::string program = dir_ + "/judge";
    std::vector<std::string> argv = {"cc", "-w", "-o", program, path};
    if (!standard.empty()) argv.insert(argv.begin() + 1, standard);
    process_options options;
    options.timeout_seconds = 300;
    process_result built = run_process("/usr/bin/cc", argv, options);
    EXPECT_TRUE(built.exited && built.status == 0) << built.err.substr(0, 2000);
    process_result ran = run_process(program, {program});
    EXPECT_TRUE(ran.exited && ran.status == 0);

    std::vector<std::string> literals;
    for (size_t at = 0; at < ran.out.size();) {
      size_t colon = ran.out.find(':', at);
      if (colon == std::string::npos) break;
      size_t n = std::stoul(ran.out.substr(at, colon - at));
      literals.push_back(ran.out.substr(colon + 1, n));
      at = colon + 1 + n;
    }
    return literals;
  }

  // Checks that the compiler gives every input back from its text in `style`. c_maybe leaves
  // the quotes off only where the text is the input itself.
  void judge_c(qs style, int flags, const std::string &standard) {
    const std::vector<std::string> inputs = generated_inputs(202, inputs_per_style, true);
    for (const char *locale : {"C", "C.UTF-8"}) {
      std::vector<std::string> texts = quote_all(inputs, locale, style, flags);
      std::vector<std::string> literal_texts;
      std::vector<size_t> literal_inputs;
      size_t failures = 0;
      for (size_t k = 0; k < inputs.size(); ++k) {
        if (!texts[k].empty() && texts[k][0] == '"') {
          literal_texts.push_back(texts[k]);
          literal_inputs.push_back(k);
        } else if (texts[k] != inputs[k] && failures++ < 10) {
          ADD_FAILURE() << "unquoted text " << hex_of(texts[k]) << " for input "
                        << hex_of(inputs[k]);
        }
      }
      if (style == qs::c) {
        EXPECT_EQ(literal_texts.size(), inputs.size());
      }
      std::vector<std::string> literals = compiler_reads(literal_texts, standard);
      ASSERT_EQ(literals.size(), literal_texts.size());
      for (size_t j = 0; j < literals.size() && failures < 10; ++j) {
        const std::string &input = inputs[literal_inputs[j]];
        if (literals[j] != input) {
          ++failures;
          ADD_FAILURE() << "cc " << standard << " in " << locale << ", style "
                        << static_cast<int>(style) << ": input " << hex_of(input) << " quoted as "
                        << texts[literal_inputs[j]] << " compiled to " << hex_of(literals[j]);
        }
      }
    }
  }

  std::string dir_;
};

// A POSIX shell reads the single-quoted styles.
TEST_F(QuotingJudges, DashReadsShell) {
  judge_shell("/usr/bin/dash", "", qs::shell, 0);
}

TEST_F(QuotingJudges, DashReadsShellAlways) {
  judge_shell("/usr/bin/dash", "", qs::shell_always, 0);
}

TEST_F(QuotingJudges, DashReadsShellAlwaysWithoutNeedlessQuotes) {
  judge_shell("/usr/bin/dash", "", qs::shell_always, QUOTING_FLAG_OMIT_OUTER_QUOTES);
}

// The escaping styles use $'...', which bash reads. Brace expansion is a bash extension that
// the shell styles do not guard against ({a,b} stays unquoted), so the judge turns it off.
TEST_F(QuotingJudges, BashReadsShellEscape) {
  judge_shell("/bin/bash", "set +B\n", qs::shell_escape, 0);
}

TEST_F(QuotingJudges, BashReadsShellEscapeAlways) {
  judge_shell("/bin/bash", "set +B\n", qs::shell_escape_always, 0);
}

// Bash reads characters through the C library, whose GB18030 takes a closing apostrophe after
// two bytes of a cut-off four-byte form into that form: without escapes, no quoting survives
// it. So bash judges the plain shell style only where that cannot happen.
TEST_F(QuotingJudges, BashReadsShell) {
  judge_shell("/bin/bash", "set +B\n", qs::shell, 0, {"C", "C.UTF-8", "zh_TW.BIG5"});
}

// Text made to break trigraphs is compiled where trigraphs are on; the rest in the default
// dialect, where they are off.
TEST_F(QuotingJudges, CompilerReadsC) {
  judge_c(qs::c, 0, "");
  judge_c(qs::c, QUOTING_FLAG_BREAK_TRIGRAPHS, "-std=c99");
  judge_c(qs::c, QUOTING_FLAG_BREAK_TRIGRAPHS, "-std=c11");
}

TEST_F(QuotingJudges, CompilerReadsCMaybe) {
  judge_c(qs::c_maybe, 0, "");
  judge_c(qs::c_maybe, QUOTING_FLAG_BREAK_TRIGRAPHS, "-std=c99");
}

// ---------------------------------------------------------------------------------------------
// The rejected operand in the command's diagnostic.

process_result run_halto_in(const char *locale, const std::vector<std::string> &args,
                            const char *language = nullptr) {
  std::vector<std::string> env = locale_env(locale);
  env.push_back("CHARSETALIASDIR=" HALTO_TEST_LOCALES "/no-alias-file-here");
  if (language != nullptr) env.push_back(std::string("LANGUAGE=") + language);
  return run_halto(args, {.env = env});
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
}

// English messages, so that no catalogue names the marks.
TEST(QuotedOperand, GB18030Marks) {
  process_result r = run_halto_in("zh_CN.GB18030", {"5x"}, "en");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, invalid_interval("\xA1\xAE" "5x\xA1\xAF"));
}

}  // namespace
