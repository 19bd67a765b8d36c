// halto tests - the quoting module gives, byte for byte, what it gave when the data was recorded.
//
// tests/lib/quoting/data/quotearg_regression.txt holds one case a line: the locale, the entry point,
// the style, the flags, the extra escape set, the custom quotes, the input, the result and the
// quoted text, bytes written readably (see `escaped`). The cases cover every style and flag in
// six locales of different encodings, custom quotes, escape sets with letters and digits, every
// byte value, generated inputs and the inputs of the fuzz corpus. Through quotearg_buffer each
// case is also run with every short buffer size, and NUL-terminated where the input has no NUL.
//
// With QUOTEARG_REGRESSION_RECORD=1 in the environment the test first builds the cases anew,
// quotes them with the module as it is and rewrites the data file; commit it only when the
// module's output is meant to change.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "quotearg.h"
#include "quoting_test_support.h"
#include "style_properties.h"

namespace {

using qs = quoting_style;
constexpr int omit_nuls = QUOTING_FLAG_OMIT_NULS;
constexpr int omit_quotes = QUOTING_FLAG_OMIT_OUTER_QUOTES;
constexpr int trigraphs = QUOTING_FLAG_BREAK_TRIGRAPHS;

const char data_file[] = HALTO_SOURCE_DIR "/tests/lib/quoting/data/quotearg_regression.txt";

// One locale of each encoding that the engine treats in its own way.
const char *const regression_locales[] = {"C",          "C.UTF-8",     "en_US.ISO-8859-1",
                                          "zh_CN.GB18030", "zh_TW.BIG5", "ja_JP.EUC-JP"};

// How a case reaches the module.
enum class entry {
  buffer,       // quotearg_buffer with the input's size
  terminated,   // quotearg_buffer with SIZE_MAX: up to the input's first NUL
  n_mem,        // quotearg_n_mem through the fallback record set to the case's options
  alloc,        // quotearg_alloc: NUL bytes dropped where the style allows
  alloc_mem,    // quotearg_alloc_mem with the length asked for
  style_mem,    // quotearg_n_style_mem
  char_mem,     // quotearg_char_mem: the fallback record plus the first byte of the set
  custom_mem,   // quotearg_n_custom_mem
  quote_mem,    // quote_mem
};

const char *const entry_names[] = {"buffer",    "terminated", "n_mem",      "alloc",    "alloc_mem",
                                   "style_mem", "char_mem",   "custom_mem", "quote_mem"};

struct regression_case {
  std::string locale;
  entry how;
  int style;
  int flags;
  std::string escaped;  // the bytes of the extra escape set, in rising order
  std::string left_quote, right_quote;
  std::string input;
  size_t length;
  std::string output;
};

// Printable ASCII stands for itself, a backslash is doubled, every other byte is \xHH.
std::string escaped(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b == '\\') {
      text += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      text += c;
    } else {
      text += "\\x";
      text += digits[b >> 4];
      text += digits[b & 15];
    }
  }
  return text;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The inverse of `escaped`; false for text that `escaped` never writes.
bool unescaped(const std::string &text, std::string &bytes) {
  bytes.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '\\') {
      bytes += '\\';
      ++i;
      continue;
    }
    if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
    int high = hex_digit(text[i + 2]), low = hex_digit(text[i + 3]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return true;
}

std::string style_name(int style) {
  return style == static_cast<int>(qs::custom) ? "custom" : quoting_style_args[style];
}

int style_number(const std::string &name) {
  if (name == "custom") return static_cast<int>(qs::custom);
  for (int k = 0; quoting_style_args[k] != nullptr; ++k)
    if (name == quoting_style_args[k]) return k;
  return -1;
}

std::string line_of(const regression_case &k) {
  return k.locale + '\t' + entry_names[static_cast<int>(k.how)] + '\t' + style_name(k.style) +
         '\t' + std::to_string(k.flags) + '\t' + escaped(k.escaped) + '\t' +
         escaped(k.left_quote) + '\t' + escaped(k.right_quote) + '\t' + escaped(k.input) + '\t' +
         std::to_string(k.length) + '\t' + escaped(k.output);
}

bool case_of(const std::string &line, regression_case &k) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  if (fields.size() != 10) return false;
  k.locale = fields[0];
  auto named = std::find(std::begin(entry_names), std::end(entry_names), fields[1]);
  if (named == std::end(entry_names)) return false;
  k.how = static_cast<entry>(named - std::begin(entry_names));
  k.style = style_number(fields[2]);
  if (k.style < 0) return false;
  k.flags = std::stoi(fields[3]);
  k.length = std::stoul(fields[8]);
  return unescaped(fields[4], k.escaped) && unescaped(fields[5], k.left_quote) &&
         unescaped(fields[6], k.right_quote) && unescaped(fields[7], k.input) &&
         unescaped(fields[9], k.output);
}

quoting_options options_of(const regression_case &k) {
  bool custom = k.style == static_cast<int>(qs::custom);
  return make_options(static_cast<qs>(k.style), k.flags, k.escaped,
                      custom ? k.left_quote.c_str() : nullptr,
                      custom ? k.right_quote.c_str() : nullptr);
}

// The module's answer to case `k` in the current locale: the text and the length.
struct answer {
  std::string text;
  size_t length;
};

answer slot_answer(const char *text) {
  return answer{text, strlen(text)};
}

answer ask(const regression_case &k) {
  const quoting_options options = options_of(k);
  const char *input = k.input.data();
  const size_t size = k.input.size();
  switch (k.how) {
    case entry::buffer:
    case entry::terminated: {
      size_t input_size = k.how == entry::terminated ? SIZE_MAX : size;
      size_t length = quotearg_buffer(nullptr, 0, k.input.c_str(), input_size, &options);
      std::vector<char> out(length + 1);
      quotearg_buffer(out.data(), out.size(), k.input.c_str(), input_size, &options);
      return answer{std::string(out.data(), length), length};
    }
    case entry::n_mem: {
      quoting_options saved = fallback_quoting_options;
      fallback_quoting_options = options;
      answer a = slot_answer(quotearg_n_mem(1, input, size));
      fallback_quoting_options = saved;
      return a;
    }
    case entry::alloc:
    case entry::alloc_mem: {
      size_t length = 0;
      char *block = k.how == entry::alloc ? quotearg_alloc(input, size, &options)
                                          : quotearg_alloc_mem(input, size, &length, &options);
      if (k.how == entry::alloc) length = strlen(block);
      answer a{std::string(block, length), length};
      free(block);
      return a;
    }
    case entry::style_mem:
      return slot_answer(quotearg_n_style_mem(2, static_cast<qs>(k.style), input, size));
    case entry::char_mem: {
      quoting_options saved = fallback_quoting_options;
      fallback_quoting_options = options;
      answer a = slot_answer(quotearg_char_mem(input, size, k.escaped[0]));
      fallback_quoting_options = saved;
      return a;
    }
    case entry::custom_mem:
      return slot_answer(
          quotearg_n_custom_mem(3, k.left_quote.c_str(), k.right_quote.c_str(), input, size));
    case entry::quote_mem:
      return slot_answer(quote_mem(input, size));
  }
  return answer{};
}

// ---------------------------------------------------------------------------------------------
// Building the cases (record mode only).

struct quote_pair {
  const char *left, *right;
};

const quote_pair custom_quotes[] = {
    {"<<", ">>"},         {"", ""},         {"\"", "\""},     {"'", "'"},
    {"\xC2\xAB", "\xC2\xBB"}, {"\xE2\x80\x98", "\xE2\x80\x99"}, {"0", "1"}, {"n", "t"},
    {"\\", "\\"},         {"[", "]]]"},     {"\xA1\xAE", "\xA1\xAF"}, {"(", ""},
};

// Escape sets: nothing, the colon of quotearg_colon, letters that name escapes, digits that
// follow a NUL's escape, bytes with rules of their own, control and high bytes.
const char *const escape_sets[] = {"",   ":",       "a",          "0",  "\\",   "09afnrtvx",
                                   "?'\"", " #~{}", "\x01\x7F\xFF", "\xC3\xA9\x80", "Az"};

// Inputs that reach each rule: classes, their neighbours, multibyte forms whole and cut off.
std::vector<std::string> rule_inputs() {
  using namespace std::string_literals;
  std::vector<std::string> inputs = {
      ""s, "a"s, "abc"s, "a b"s, "#a"s, "a#"s, "~a"s, "a~"s, "{"s, "}"s, "{a"s, "a}"s,
      "a\\"s, "\\"s, "a\\b"s, "?"s, "a?"s, "?\?("s, "?\?(x"s, "?\?\?="s, "?\?a"s, "?\?"s, "?\?/?\?!"s,
      "it's"s, "'"s, "''"s, "\""s, "say \"hi\""s, "a\tb"s, "a\nb"s, "a\rb"s, "a\ab\bc\fd\ve"s,
      "\x01"s, "a\x01\x02" "b"s, "a\t'b"s, "a\tb\x01" "c"s, "\x7F"s, "@"s, "a@b"s, "a\0b"s,
      "a\0" "1"s, "a\0"s, "\0\0"s, "\0"s, "\0" "0\0" "9"s, "a:b"s, "a:b:c"s, "<<>>"s, "a>>b>"s,
      "a]]]b"s, "-"s, "a=b"s, "$HOME"s, "`x`"s, "a|b"s, "a;b"s, "[x]"s, "a^b"s, "!x"s, "&"s,
      "()"s, "*"s, "0"s, "01"s, "\\0"s, "%+,-./:]_"s, "x n t 0 1"s,
      "caf\xC3\xA9"s, "\xC2\x85"s, "a\xC2\x85" "b"s, "x\xE2\x80\x99y"s, "x\xE2\x80\x98y"s,
      "x\xE2\x80"s, "\xFF"s, "\xC3"s, "\xC3(\xC3\xA9\xC3"s, "\x80" "a"s, "\xC2\xA9\xC2"s,
      "\xF0\x9F\x98\x80"s, "\xF0\x9F\x98"s, "\xED\xA0\x80"s, "\xE2\x80\xA8"s, "\xEF\xBB\xBF"s,
      "\xC0\x80"s, "\xF5\x80\x80\x80"s, "a\xC3\xA9\0\xC3"s,
      "\xA4\x5B"s, "\xA4\x5C"s, "\xA4\x5D"s, "\xA4\x5E"s, "\xA4\x60"s, "\xA4\x7C"s,
      "a\xA4\x5C" "b"s, "\x81\x30"s, "\xA8\x39'"s, "a\xA8\x39'"s, "\xA8\x39\\"s, "\x81\x30|"s,
      "\x81\x30\x81\x30"s, "\x81\x30\x81"s, "x\xA1\xAF"s, "\xA1\xAE\xA1\xAF"s, "\x8E\xA1"s,
      "\x8F\xA1\xA1"s, "\xA4\xA2"s, "\x8E"s, "\xA4\x40\x7E"s,
  };
  return inputs;
}

// A plain run with one special byte at the edges of a 16-byte block.
std::vector<std::string> long_run_inputs() {
  std::vector<std::string> inputs;
  for (size_t at : {0u, 15u, 16u, 17u, 31u, 33u}) {
    for (char special : {'"', '\'', '\x01', '\xE9', ' '}) {
      std::string run(34, 'x');
      run[at] = special;
      inputs.push_back(run);
    }
  }
  return inputs;
}

// The flags that matter for `input`: the two settings of the omit bit, with the trigraph bit
// where a question mark could begin one and the NUL bit where NULs stand.
std::vector<int> flags_for(const std::string &input) {
  int extra = 0;
  if (input.find("??") != std::string::npos) extra |= trigraphs;
  if (input.find('\0') != std::string::npos) extra |= omit_nuls;
  return {extra, extra | omit_quotes};
}

struct recorder {
  std::vector<regression_case> cases;
  std::string locale;

  void add(entry how, int style, int flags, const std::string &escaped_bytes,
           const std::string &input, const quote_pair &quotes = custom_quotes[0]) {
    regression_case k;
    k.locale = locale;
    k.how = how;
    k.style = style;
    k.flags = flags;
    k.escaped = escaped_bytes;
    std::sort(k.escaped.begin(), k.escaped.end(), [](char a, char b) {
      return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    });
    k.escaped.erase(std::unique(k.escaped.begin(), k.escaped.end()), k.escaped.end());
    bool quotes_used = style == static_cast<int>(qs::custom) || how == entry::custom_mem;
    k.left_quote = quotes_used ? quotes.left : "";
    k.right_quote = quotes_used ? quotes.right : "";
    k.input = input;
    answer a = ask(k);
    k.length = a.length;
    k.output = a.text;
    cases.push_back(k);
  }
};

constexpr int style_count = static_cast<int>(qs::custom) + 1;

// The inputs of the fuzz corpus, read as the quoting fuzz target reads them: a header of
// settings, then the text.
void add_fuzz_corpus(recorder &r) {
  static const char *const fuzz_locales[] = {"C", "C.UTF-8", "zh_CN.GB18030", "zh_TW.BIG5"};
  std::vector<std::filesystem::path> files;
  for (const auto &file :
       std::filesystem::directory_iterator(HALTO_SOURCE_DIR "/fuzz/corpus/quotearg"))
    files.push_back(file.path());
  std::sort(files.begin(), files.end());
  for (const auto &path : files) {
    std::ifstream stream(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    size_t at = 0;
    auto byte = [&]() -> unsigned char {
      return at < data.size() ? static_cast<unsigned char>(data[at++]) : 0;
    };
    auto bytes = [&](size_t count) {
      count = std::min(count, data.size() - at);
      std::string s = data.substr(at, count);
      at += count;
      return s;
    };
    int style = byte() % 11;
    unsigned char flag_byte = byte();
    int flags = (flag_byte & 7) | ((flag_byte >> 3) << 8);
    unsigned char setup = byte();
    bool terminated = (setup & 4) != 0;
    byte();  // the size of a short buffer: every size is tried anyway
    std::string set;
    for (int n = byte() % 5; n > 0; --n) set += static_cast<char>(byte());
    std::string left, right;
    if (style == static_cast<int>(qs::custom)) {
      left = bytes(byte() % 4).c_str();
      right = bytes(byte() % 4).c_str();
    }
    std::string text = bytes(data.size());
    r.locale = fuzz_locales[setup & 3];
    ASSERT_TRUE(use_locale(r.locale.c_str()));
    quote_pair quotes = {left.c_str(), right.c_str()};
    r.add(terminated ? entry::terminated : entry::buffer, style, flags, set, text, quotes);
    if (style == static_cast<int>(qs::custom))
      r.add(entry::custom_mem, style, 0, "", text, quotes);
    else
      r.add(entry::style_mem, style, 0, "", text);
    r.add(entry::quote_mem, 0, 0, "", text);
    for (int other = 0; other < style_count; ++other)
      if (other != style) r.add(entry::buffer, other, flags, set, text, quotes);
  }
}

std::vector<regression_case> build_cases() {
  recorder r;
  const std::vector<std::string> rules = rule_inputs();
  const std::vector<std::string> long_runs = long_run_inputs();
  const std::vector<std::string> generated = generated_inputs(2026, 400, true);
  size_t pick = 0;  // walks the lists of generated inputs, sets and quotes in turn
  for (const char *locale : regression_locales) {
    r.locale = locale;
    if (!use_locale(locale)) {
      ADD_FAILURE() << "cannot use the locale " << locale;
      return {};
    }
    // Every rule input in every style, with and without the omit bit where it counts; the
    // custom style with each pair of quotes in turn. Long runs where ASCII is all there is.
    const bool ascii_kind = strcmp(locale, "C") == 0 || strcmp(locale, "C.UTF-8") == 0;
    std::vector<std::string> inputs = rules;
    if (ascii_kind) inputs.insert(inputs.end(), long_runs.begin(), long_runs.end());
    for (const std::string &input : inputs)
      for (int style = 0; style < style_count; ++style)
        for (int flags : flags_for(input)) {
          if ((flags & omit_quotes) != 0 && !omit_bit_counts(static_cast<qs>(style))) continue;
          r.add(entry::buffer, style, flags, "", input,
                custom_quotes[pick++ % std::size(custom_quotes)]);
        }
    // Every byte value between two letters: bytes below 0x80 in the C locales only, since no
    // encoding here gives them another meaning.
    for (int b = 0; b < 256; ++b) {
      if (b < 0x80 && !ascii_kind) continue;
      std::string input = std::string("a") + static_cast<char>(b) + "b";
      for (int style = 0; style < style_count; ++style) r.add(entry::buffer, style, 0, "", input);
      if (strcmp(locale, "C") == 0)
        for (int style = 0; style < style_count; ++style) {
          r.add(entry::buffer, style, omit_quotes, "", input);
          r.add(entry::buffer, style, 0, "", std::string(1, static_cast<char>(b)));
        }
    }
    // Every combination of flag bits, one bit the engine only carries along included, with
    // escape sets and quotes in turn.
    for (int style = 0; style < style_count; ++style)
      for (int flags = 0; flags < 9; ++flags)
        for (int n = 0; n < 2; ++n) {
          const std::string &input = generated[pick % generated.size()];
          r.add(entry::buffer, style, flags == 8 ? 0x102 : flags,
                escape_sets[pick % std::size(escape_sets)], input,
                custom_quotes[pick % std::size(custom_quotes)]);
          pick += 7;
        }
    // Every escape set in every style, on inputs that hold its bytes.
    for (const char *set : escape_sets)
      for (int style = 0; style < style_count; ++style) {
        std::string input = std::string("x") + set + "y" + set + generated[pick % 200];
        r.add(entry::buffer, style, pick % 2 == 0 ? 0 : omit_quotes, set, input,
              custom_quotes[pick % std::size(custom_quotes)]);
        r.add(entry::buffer, style, 0, set, generated[(pick + 3) % generated.size()]);
        pick += 5;
      }
    // Custom quotes against inputs holding them.
    for (const quote_pair &quotes : custom_quotes)
      for (int flags : {0, omit_quotes, omit_quotes | omit_nuls})
        for (const std::string &input :
             {std::string("a") + quotes.right + "b", std::string(quotes.left) + "x" + quotes.right,
              quotes.right + generated[pick % generated.size()] + quotes.right,
              std::string(quotes.right).substr(0, 1) + "\\" + quotes.left}) {
          r.add(entry::buffer, static_cast<int>(qs::custom), flags, "", input, quotes);
          ++pick;
        }
    // The entry points, each on a few inputs with options in turn.
    for (size_t n = 0; n < 24; ++n) {
      const std::string &input = n < 12 ? rules[(n * 13 + pick) % rules.size()]
                                        : generated[(n * 31 + pick) % generated.size()];
      int style = static_cast<int>(pick % style_count);
      int named_style = static_cast<int>(pick % (style_count - 1));
      int flags = static_cast<int>(pick % 8);
      const char *set = escape_sets[pick % std::size(escape_sets)];
      const quote_pair &quotes = custom_quotes[pick % std::size(custom_quotes)];
      r.add(entry::n_mem, style, flags, set, input, quotes);
      r.add(entry::alloc, style, flags, set, input, quotes);
      r.add(entry::alloc_mem, (style + 3) % style_count, flags, set, input, quotes);
      r.add(entry::style_mem, named_style, 0, "", input);
      r.add(entry::char_mem, style, flags, set[0] != '\0' ? set : ":", input, quotes);
      r.add(entry::custom_mem, static_cast<int>(qs::custom), 0, "", input, quotes);
      r.add(entry::quote_mem, 0, 0, "", input);
      if (input.find('\0') != std::string::npos)
        r.add(entry::terminated, style, flags, set, input, quotes);
      pick += 3;
    }
  }
  add_fuzz_corpus(r);
  return r.cases;
}

void record() {
  std::vector<regression_case> cases = build_cases();
  ASSERT_FALSE(cases.empty());
  std::ofstream out(data_file, std::ios::binary | std::ios::trunc);
  out << "# What the quoting module gives, one case a line, recorded by quotearg_regression_test\n"
         "# with QUOTEARG_REGRESSION_RECORD=1. Fields, separated by tabs: locale, entry point,\n"
         "# style, flags, extra escape set, left and right custom quote, input, result, text.\n"
         "# Bytes: printable ASCII as itself, a backslash doubled, any other byte as \\xHH.\n";
  for (const regression_case &k : cases) out << line_of(k) << '\n';
  ASSERT_TRUE(out.good()) << data_file;
}

// ---------------------------------------------------------------------------------------------
// Checking.

// The buffer sizes to try for a text of `length` bytes: all of them for short texts, both ends
// and a spread between for long ones.
std::vector<size_t> buffer_sizes(size_t length) {
  std::vector<size_t> sizes;
  for (size_t size = 0; size <= length + 1; ++size)
    if (length <= 48 || size < 8 || size + 8 > length || size % 17 == 0) sizes.push_back(size);
  return sizes;
}

// Every short buffer holds the prefix that fits, the NUL only when it fits, and nothing is
// stored past its end; the result is always the whole length. Returns what went wrong.
std::string check_buffer_sizes(const regression_case &k, size_t input_size) {
  const quoting_options options = options_of(k);
  for (size_t size : buffer_sizes(k.length)) {
    std::string problem =
        short_buffer_problem(store_into(size, k.input, options, input_size), k.output);
    if (!problem.empty()) return problem;
  }
  return "";
}

TEST(QuotingRegression, SameTextAsRecorded) {
  if (getenv("QUOTEARG_REGRESSION_RECORD") != nullptr) record();
  std::ifstream in(data_file, std::ios::binary);
  ASSERT_TRUE(in.is_open()) << data_file;
  quotearg_free();
  std::string current_locale;
  size_t line_number = 0, checked = 0, failures = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    regression_case k;
    ASSERT_TRUE(case_of(line, k)) << data_file << ":" << line_number << ": malformed";
    if (k.locale != current_locale) {
      ASSERT_TRUE(use_locale(k.locale.c_str())) << k.locale;
      current_locale = k.locale;
    }
    ++checked;
    answer a = ask(k);
    std::string problem;
    if (a.length != k.length || a.text != k.output) {
      problem = "gives " + std::to_string(a.length) + "\t" + escaped(a.text);
    } else if (k.how == entry::buffer || k.how == entry::terminated) {
      bool has_nul = k.input.find('\0') != std::string::npos;
      problem = check_buffer_sizes(k, k.how == entry::buffer ? k.input.size() : SIZE_MAX);
      if (problem.empty() && k.how == entry::buffer && !has_nul)
        problem = check_buffer_sizes(k, SIZE_MAX);  // the same text when it ends at its NUL
    }
    if (!problem.empty()) {
      ADD_FAILURE() << data_file << ":" << line_number << ":\n  " << line << "\n  " << problem;
      if (++failures == 20) break;
    }
  }
  EXPECT_GT(checked, 0u) << "no case in " << data_file;
  use_locale("C");
  quotearg_free();
}

}  // namespace
