// halto tests - quoted text read back by real readers: dash, bash, and the C and C++ compilers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "quotearg.h"
#include "quoting_test_support.h"
#include "shell_read_back.h"
#include "subprocess.h"
#include "temp_folder.h"

namespace {

using qs = quoting_style;
constexpr size_t inputs_per_style = 3000;
constexpr size_t inputs_per_kind = 800;
const std::string letters_and_digits =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// One input and the extra escape set it is quoted with.
struct judged_input {
  std::string input;
  std::string escaped;
};

// Words of braces, commas and "..", as bash's brace expansion reads them, among letters,
// digits and a few shell specials; first a fixed list, then random ones from `seed`. Some
// braces stand inside BIG5 characters, where bash sees none.
std::vector<std::string> brace_inputs(unsigned seed, size_t count) {
  std::vector<std::string> inputs = {
      "{a,b}", "x{1..3}", "{a..c}", "a{,}b",  "{}",     "{a}",       "}{",       "{",
      "}",     "{,",      ",}",     "{a,b",   "a,b}",   "{1..3..2}", "..",       "{..}",
      "a.{b,c}", "{{a,b}}", "{a,b}}", "{,a}", "{a,}", "x{-1..1}y", "{a..e..2}", "{{}}"};
  static const char *const tokens[] = {"{", "}", ",", "..", ".", "a", "b", "z", "0", "1", "9",
                                       "-", "_", "/", ":", "%", "+", "@", "~", "#", " ", "'",
                                       "$", "\xA4\x7B", "\xA4\x7D", "\xA4\x40", "x", "Z"};
  std::mt19937 random(seed);
  while (inputs.size() < count) {
    std::string input;
    for (size_t k = 1 + random() % 10; k > 0; --k) {
      // Mostly the bytes brace expansion looks at, the rest of the tokens now and then.
      size_t pick = random() % 3 != 0 ? random() % 11 : random() % std::size(tokens);
      input += tokens[pick];
    }
    inputs.push_back(input);
  }
  return inputs;
}

// Inputs for extra escape sets of letters and digits: NUL bytes (when `with_nul` is set),
// letters, digits and a few other bytes, in short random runs from `seed` after a fixed list
// (all of it when `count` is smaller). The letters that begin an escape in C come more often.
std::vector<std::string> letter_digit_inputs(unsigned seed, size_t count, bool with_nul) {
  using namespace std::string_literals;
  std::vector<std::string> inputs = {"nan", "x41", "u00e9", "U0001F600", "Ebb", "0", "07", "89"};
  if (with_nul) {
    for (const std::string &input : {"a\0b"s, "a\0" "1"s, "\0" "0"s, "\0\0"s, "\0" "8"s,
                                     "\0" "07"s, "a\0"s, "\0" "n"s})
      inputs.push_back(input);
  }
  static const std::string bytes =
      letters_and_digits + "abefnortuvxENU01234567 ?\"\\'\x01\x7F\xC3\xA9";
  std::mt19937 random(seed);
  while (inputs.size() < count) {
    std::string input;
    for (size_t k = random() % 13; k > 0; --k)
      input.push_back(with_nul && random() % 6 == 0 ? '\0' : bytes[random() % bytes.size()]);
    inputs.push_back(input);
  }
  return inputs;
}

// Extra escape sets made from `seed`: first the empty set, each letter and digit alone, and
// every letter and digit; then random sets of letters and digits, every other one holding "0",
// some with a C escape of punctuation.
std::vector<std::string> escape_sets(unsigned seed, size_t count) {
  std::vector<std::string> sets = {""};
  for (char b : letters_and_digits) sets.push_back(std::string(1, b));
  sets.push_back(letters_and_digits);
  std::mt19937 random(seed);
  while (sets.size() < count) {
    std::string set = sets.size() % 2 == 0 ? "0" : "";
    for (size_t k = 1 + random() % 6; k > 0; --k)
      set.push_back(letters_and_digits[random() % letters_and_digits.size()]);
    if (random() % 5 == 0) set.push_back("?'\""[random() % 3]);
    sets.push_back(set);
  }
  return sets;
}

// `inputs`, each quoted with no extra escape set, followed by `set_inputs`, each with the next
// of the escape sets in turn.
std::vector<judged_input> with_escape_sets(const std::vector<std::string> &inputs,
                                           const std::vector<std::string> &set_inputs,
                                           unsigned seed) {
  const std::vector<std::string> sets = escape_sets(seed, 128);
  std::vector<judged_input> judged;
  for (const std::string &input : inputs) judged.push_back({input, ""});
  for (size_t k = 0; k < set_inputs.size(); ++k)
    judged.push_back({set_inputs[k], sets[k % sets.size()]});
  return judged;
}

// Texts that bash's GB18030 misreads (see bash_misreads_in_gb18030), among other bytes, for
// the shell judges; and printable two-byte characters of GB18030 and BIG5 whose second byte is
// 0x5C, the backslash, which the C styles copy as they are, for the C judges.
std::vector<std::string> multibyte_limit_inputs() {
  return {"\xC3" "0\x01",       "\xC3" "0\x7F",        "a\xC3" "0\x01" "b", "\x81" "9\x01\x01",
          "\xFE" "0\x7F" "x'", "\x95\x5C",           "\xA5\x5C",          "x\x81\x5Cy",
          "\x95\x5C\x95\x5C",  "\x95\x5C" "0",        "\xA5\x5C\"",        "\xA5\x5C\\",
          "\x95\x5C" "n",      "\xA1\xAE" "5x\xA1\xAF", "\x81\x30\x81\x30\x95\x5C", "?\x95\x5C?"};
}

// The inputs of the shell judges: the generated ones and those of multibyte_limit_inputs
// without a set, then generated ones, brace words and letters and digits, each with an escape
// set.
std::vector<judged_input> shell_inputs() {
  std::vector<std::string> set_inputs = generated_inputs(103, inputs_per_kind, false);
  for (const std::string &input : brace_inputs(104, inputs_per_kind)) set_inputs.push_back(input);
  for (const std::string &input : letter_digit_inputs(105, inputs_per_kind, false))
    set_inputs.push_back(input);
  std::vector<std::string> inputs = generated_inputs(101, inputs_per_style, false);
  for (const std::string &input : multibyte_limit_inputs()) inputs.push_back(input);
  return with_escape_sets(inputs, set_inputs, 106);
}

// The inputs of the C judges, NUL bytes among them: first those of multibyte_limit_inputs,
// then the fixed inputs of letters, digits and NUL bytes, each with a few sets of letters and
// digits; each letter and digit with itself in the set, alone and before what would carry on
// a longer escape that it began ("{41}", hex and octal digits); then generated ones.
std::vector<judged_input> c_inputs() {
  std::vector<judged_input> judged;
  for (const std::string &input : multibyte_limit_inputs()) judged.push_back({input, ""});
  for (const std::string &input : letter_digit_inputs(0, 0, true))
    for (const std::string &escaped : {std::string("0"), std::string("n"),
                                       std::string("0123456789"), letters_and_digits})
      judged.push_back({input, escaped});
  for (char b : letters_and_digits)
    for (const char *after : {"", "{41}", "{z}", "0041", "x"})
      judged.push_back({std::string(1, b) + after + b, std::string(1, b)});
  std::vector<std::string> set_inputs = generated_inputs(203, inputs_per_kind, true);
  for (const std::string &input : letter_digit_inputs(204, 2 * inputs_per_kind, true))
    set_inputs.push_back(input);
  for (const judged_input &k : with_escape_sets(generated_inputs(202, inputs_per_style, true),
                                                set_inputs, 205))
    judged.push_back(k);
  return judged;
}

// bash reads characters through the C library, whose GB18030 takes a lead byte and a digit
// as the start of a four-byte form, with the byte after them. Before a closing apostrophe the
// quote never closes, and the rest of the script is read out of step; before 0x01 or 0x7F,
// which bash uses as marks of its own, that byte is lost from an unquoted word (C3 30 01 reads
// back as C3 30). dash reads such text right, so in GB18030 it goes to dash alone. The test
// looks at the bytes alone, so it also spares text where bash would have split the characters
// otherwise.
bool bash_misreads_in_gb18030(const std::string &text) {
  for (size_t k = 2; k < text.size(); ++k) {
    unsigned char lead = static_cast<unsigned char>(text[k - 2]);
    bool lead_and_digit = lead >= 0x81 && lead <= 0xFE && text[k - 1] >= '0' && text[k - 1] <= '9';
    if (lead_and_digit && (text[k] == '\'' || text[k] == '\x01' || text[k] == '\x7F')) return true;
  }
  return false;
}

// A compiler the C judges run, from /usr/bin. The judge program is C and C++ alike, and the
// two languages' compilers know different escapes: each compiles it in its own language.
struct judge_compiler {
  const char *name;
  bool cxx;                       // compiles the judge program as C++
  const char *trigraph_dialect;   // a dialect where trigraphs are read
  std::string path() const { return std::string("/usr/bin/") + name; }
};

// The compiler's name in the messages of a failed test.
void PrintTo(const judge_compiler &compiler, std::ostream *out) { *out << compiler.name; }

const judge_compiler judge_compilers[] = {
    {"gcc", false, "-std=c99"},
    {"clang", false, "-std=c99"},
    {"g++", true, "-std=c++14"},
    {"clang++", true, "-std=c++14"},
};

class QuotingJudges : public TempFolderTest {
 protected:
  QuotingJudges() : TempFolderTest("halto-judges") {}
  void TearDown() override { use_locale("C"); }

  std::string write_file(const std::string &name, const std::string &text) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Quotes each input with its escape set in `style` with `flags` in `locale`, with the quote
  // strings for the custom style.
  static std::vector<std::string> quote_all(const std::vector<judged_input> &inputs,
                                            const char *locale, qs style, int flags,
                                            const char *left_quote = nullptr,
                                            const char *right_quote = nullptr) {
    EXPECT_TRUE(use_locale(locale)) << locale;
    std::vector<std::string> texts;
    for (const judged_input &k : inputs)
      texts.push_back(quoted(k.input, make_options(style, flags, k.escaped, left_quote,
                                                   right_quote)));
    return texts;
  }

  // Checks that `shell` gives back as one word each input of `chosen` from its text.
  void expect_read_back(const char *shell, const std::vector<judged_input> &inputs,
                        const std::vector<std::string> &texts, const std::vector<size_t> &chosen,
                        const char *locale, qs style, int flags) {
    std::map<size_t, std::vector<std::string>> words =
        shell_reads(shell, folder_, texts, chosen, locale);
    size_t failures = 0;
    for (size_t k : chosen) {
      auto found = words.find(k);
      if (found != words.end() && found->second == std::vector<std::string>{inputs[k].input})
        continue;
      std::string read = "nothing";
      if (found != words.end()) {
        read = std::to_string(found->second.size()) + " words:";
        for (const std::string &word : found->second) read += " [" + hex_of(word) + "]";
      }
      ADD_FAILURE() << shell << " in " << locale << ", style " << static_cast<int>(style)
                    << " flags " << flags << ", escape set \"" << inputs[k].escaped
                    << "\": input " << hex_of(inputs[k].input) << " quoted as "
                    << hex_of(texts[k]) << " read back as " << read;
      if (++failures == 10) break;
    }
  }

  // Checks that bash, and dash where the text has no $'...' segment, give every input back
  // from its text in `style` with `flags`. `plain_style` is the same style without escapes:
  // a text that it writes the same way has no such segment.
  void judge_shell(qs style, int flags, qs plain_style) {
    const std::vector<judged_input> inputs = shell_inputs();
    for (const char *locale : {"C", "C.UTF-8", "zh_CN.GB18030", "zh_TW.BIG5"}) {
      std::vector<std::string> texts = quote_all(inputs, locale, style, flags);
      std::vector<std::string> plain_texts = quote_all(inputs, locale, plain_style, flags);
      bool gb18030 = std::string(locale) == "zh_CN.GB18030";
      std::vector<size_t> for_bash, for_dash;
      for (size_t k = 0; k < inputs.size(); ++k) {
        if (!gb18030 || !bash_misreads_in_gb18030(texts[k])) for_bash.push_back(k);
        if (texts[k] == plain_texts[k]) for_dash.push_back(k);
      }
      expect_read_back(bash_path, inputs, texts, for_bash, locale, style, flags);
      expect_read_back(dash_path, inputs, texts, for_dash, locale, style, flags);
    }
  }

  // What the compiler made of one text: the bytes of the literal, or its error message.
  struct compiled_literal {
    bool compiled;
    std::string bytes_or_error;
  };

  // Has `compiler` compile each text as a string literal, in one program built with
  // `compiler_flags` (none for the compiler's default dialect and encoding). A text that the
  // compiler rejects is given its error message and left out of the next build, until the
  // rest compiles.
  std::vector<compiled_literal> compiler_reads(const judge_compiler &compiler,
                                               const std::vector<std::string> &texts,
                                               const std::vector<std::string> &compiler_flags) {
    std::vector<compiled_literal> results(texts.size(), {true, ""});
    for (int build = 0; build < 20; ++build) {
      // Line k + 2 of the source holds text k.
      std::string source = "#include <stdio.h>\n";
      std::string table;
      for (size_t k = 0; k < texts.size(); ++k) {
        source += "static const char s" + std::to_string(k) +
                  "[] = " + (results[k].compiled ? texts[k] : "\"\"") + ";\n";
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
      std::string path = write_file(compiler.cxx ? "judge.cc" : "judge.c", source);
      std::string program = folder_ + "/judge";
      std::vector<std::string> argv = {compiler.name, "-w", "-fno-diagnostics-color", "-o",
                                       program, path};
      argv.insert(argv.begin() + 1, compiler_flags.begin(), compiler_flags.end());
      process_options options;
      options.timeout_seconds = 300;
      process_result built = run_process(compiler.path(), argv, options);
      if (built.exited && built.status == 0) {
        process_result ran = run_process(program, {program});
        EXPECT_TRUE(ran.exited && ran.status == 0);
        size_t at = 0;
        for (compiled_literal &result : results) {
          size_t colon = ran.out.find(':', at);
          if (colon == std::string::npos) break;
          size_t n = std::stoul(ran.out.substr(at, colon - at));
          if (result.compiled) result.bytes_or_error = ran.out.substr(colon + 1, n);
          at = colon + 1 + n;
        }
        EXPECT_EQ(at, ran.out.size()) << "the judge program printed too little";
        return results;
      }
      // Messages read "judge.c:LINE:COLUMN: error: ...".
      size_t rejected = 0;
      const std::string mark = path + ":";
      for (size_t at = 0; (at = built.err.find(mark, at)) != std::string::npos;) {
        at += mark.size();
        size_t line = std::stoul(built.err.substr(at));
        size_t end = built.err.find('\n', at);
        std::string message = built.err.substr(at, end - at);
        if (line >= 2 && line - 2 < texts.size() && results[line - 2].compiled &&
            message.find("error") != std::string::npos) {
          results[line - 2] = {false, message};
          ++rejected;
        }
      }
      if (rejected == 0) {
        ADD_FAILURE() << "the judge program does not build: " << built.err.substr(0, 2000);
        return {};
      }
    }
    ADD_FAILURE() << "too many texts rejected by the compiler";
    return {};
  }

  // How a style's text becomes a C string literal for the compiler.
  enum class literal_form {
    quoted,        // the text is one: c, clocale in the C locale, custom with double quotes
    maybe_quoted,  // c_maybe: a text without quotes must be the input itself
    wrapped,       // escape: put in double quotes, for the inputs that hold none
  };

  // Checks that `compiler`, run with `compiler_flags`, gives every input back from its text
  // in `style` with `flags`, in each of `locales`.
  void judge_c(const judge_compiler &compiler, qs style, int flags,
               const std::vector<std::string> &compiler_flags,
               literal_form form,
               const std::vector<const char *> &locales = {"C", "C.UTF-8"},
               const char *left_quote = nullptr, const char *right_quote = nullptr) {
    const std::vector<judged_input> inputs = c_inputs();
    for (const char *locale : locales) {
      std::vector<std::string> texts =
          quote_all(inputs, locale, style, flags, left_quote, right_quote);
      std::vector<std::string> literal_texts;
      std::vector<size_t> literal_inputs;
      size_t failures = 0;
      for (size_t k = 0; k < inputs.size(); ++k) {
        if (form == literal_form::wrapped) {
          if (inputs[k].input.find('"') != std::string::npos) continue;
          literal_texts.push_back("\"" + texts[k] + "\"");
          literal_inputs.push_back(k);
        } else if (!texts[k].empty() && texts[k][0] == '"') {
          literal_texts.push_back(texts[k]);
          literal_inputs.push_back(k);
        } else if ((form == literal_form::quoted || texts[k] != inputs[k].input) &&
                   failures++ < 10) {
          ADD_FAILURE() << "style " << static_cast<int>(style) << ": text " << hex_of(texts[k])
                        << " for input " << hex_of(inputs[k].input) << " is no literal";
        }
      }
      std::vector<compiled_literal> literals =
          compiler_reads(compiler, literal_texts, compiler_flags);
      ASSERT_EQ(literals.size(), literal_texts.size());
      for (size_t j = 0; j < literals.size() && failures < 10; ++j) {
        const judged_input &judged = inputs[literal_inputs[j]];
        if (literals[j].compiled && literals[j].bytes_or_error == judged.input) continue;
        ++failures;
        std::string cc = compiler.name;
        for (const std::string &flag : compiler_flags) cc += " " + flag;
        ADD_FAILURE() << cc << " in " << locale << ", style "
                      << static_cast<int>(style) << " flags " << flags << ", escape set \""
                      << judged.escaped << "\": input " << hex_of(judged.input) << " quoted as "
                      << literal_texts[j]
                      << (literals[j].compiled ? " compiled to " + hex_of(literals[j].bytes_or_error)
                                               : " rejected: " + literals[j].bytes_or_error);
      }
    }
  }

};

// Every shell style is read back by bash, with brace expansion on, and by dash, a POSIX shell
// without $'...', wherever the text has no such segment.
TEST_F(QuotingJudges, ShellsReadShell) {
  judge_shell(qs::shell, 0, qs::shell);
}

TEST_F(QuotingJudges, ShellsReadShellAlways) {
  judge_shell(qs::shell_always, 0, qs::shell_always);
}

TEST_F(QuotingJudges, ShellsReadShellAlwaysWithoutNeedlessQuotes) {
  judge_shell(qs::shell_always, QUOTING_FLAG_OMIT_OUTER_QUOTES, qs::shell_always);
}

TEST_F(QuotingJudges, ShellsReadShellEscape) {
  judge_shell(qs::shell_escape, 0, qs::shell);
}

TEST_F(QuotingJudges, ShellsReadShellEscapeAlways) {
  judge_shell(qs::shell_escape_always, 0, qs::shell_always);
}

// With the omit bit the style has no escapes: it runs as shell.
TEST_F(QuotingJudges, ShellsReadShellEscapeAlwaysWithoutNeedlessQuotes) {
  judge_shell(qs::shell_escape_always, QUOTING_FLAG_OMIT_OUTER_QUOTES, qs::shell_always);
}

// The C judges, run by each compiler in turn.
class CompilerJudges : public QuotingJudges,
                       public testing::WithParamInterface<judge_compiler> {
 protected:
  void SetUp() override {
    QuotingJudges::SetUp();
    if (access(GetParam().path().c_str(), X_OK) != 0)
      GTEST_SKIP() << GetParam().path() << " is not installed";
  }

  void judge(qs style, int flags, const std::vector<std::string> &compiler_flags,
             literal_form form, const std::vector<const char *> &locales = {"C", "C.UTF-8"},
             const char *left_quote = nullptr, const char *right_quote = nullptr) {
    judge_c(GetParam(), style, flags, compiler_flags, form, locales, left_quote, right_quote);
  }
};

// Text made to break trigraphs is compiled where trigraphs are on; the rest in the default
// dialect, where they are off.
TEST_P(CompilerJudges, ReadC) {
  judge(qs::c, 0, {}, literal_form::quoted);
  judge(qs::c, QUOTING_FLAG_BREAK_TRIGRAPHS, {GetParam().trigraph_dialect}, literal_form::quoted);
  if (!GetParam().cxx)
    judge(qs::c, QUOTING_FLAG_BREAK_TRIGRAPHS, {"-std=c11"}, literal_form::quoted);
}

TEST_P(CompilerJudges, ReadCMaybe) {
  judge(qs::c_maybe, 0, {}, literal_form::maybe_quoted);
  judge(qs::c_maybe, QUOTING_FLAG_BREAK_TRIGRAPHS, {GetParam().trigraph_dialect},
        literal_form::maybe_quoted);
}

// The other styles whose escapes are C's: escape in double quotes; clocale where its marks are
// double quotes (the C locale without a catalogue); custom with double quotes.
TEST_P(CompilerJudges, ReadEscape) {
  judge(qs::escape, 0, {}, literal_form::wrapped);
}

TEST_P(CompilerJudges, ReadClocale) {
  judge(qs::clocale, 0, {}, literal_form::quoted, {"C"});
}

TEST_P(CompilerJudges, ReadCustom) {
  judge(qs::custom, 0, {}, literal_form::quoted, {"C", "C.UTF-8"}, "\"", "\"");
}

// In GB18030 (as in BIG5) the C styles copy a printable two-byte character as it is, also one
// whose second byte is 0x5C, the backslash: the compiler reads such text back when it is told
// the encoding of the source and of the program. BIG5 is left out here: the compiler converts
// through Unicode, where a few BIG5 characters of two codes come back as the other code
// (F9 EB as A2 A7). A compiler that reads its source in one encoding only cannot take part.
TEST_P(CompilerJudges, ReadCInTheLocaleEncoding) {
  const std::vector<std::string> flags = {"-finput-charset=GB18030", "-fexec-charset=GB18030"};
  std::string program = folder_ + "/encoding";
  std::string source = write_file("encoding.c", "int main(void) { return 0; }\n");
  std::vector<std::string> argv = {GetParam().name, flags[0], flags[1], "-o", program, source};
  process_result built = run_process(GetParam().path(), argv);
  if (!built.exited || built.status != 0)
    GTEST_SKIP() << GetParam().name << " does not take GB18030 source: " << built.err;
  judge(qs::c, 0, flags, literal_form::quoted, {"zh_CN.GB18030"});
  judge(qs::c_maybe, 0, flags, literal_form::maybe_quoted, {"zh_CN.GB18030"});
  judge(qs::escape, 0, flags, literal_form::wrapped, {"zh_CN.GB18030"});
}

// A test's name for its compiler: "g++" becomes "gxx".
std::string compiler_test_name(const testing::TestParamInfo<judge_compiler> &compiler) {
  std::string name = compiler.param.name;
  for (char &c : name)
    if (c == '+') c = 'x';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Compilers, CompilerJudges, testing::ValuesIn(judge_compilers),
                         compiler_test_name);

}  // namespace
