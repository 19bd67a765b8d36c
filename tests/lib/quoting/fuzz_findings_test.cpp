// halto tests - the inputs on which the fuzz targets found a fault, kept as ordinary cases.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "quotearg.h"
#include "quoting_test_support.h"
#include "shell_read_back.h"
#include "temp_folder.h"

namespace {

using qs = quoting_style;

// The C library of GB18030 calls a four-byte form's first two bytes followed by an ASCII byte
// incomplete when fewer than four bytes are left, and the engine took everything left as one
// sequence: the ASCII byte went out with no rule applied, an apostrophe unescaped inside the
// quotes, a grave accent with none at all. A shell must read every such word back as its input:
// dash, or bash where the word may hold $'...'.
TEST(FuzzFindings, ShellWordsEndingInAnIncompleteGb18030Form) {
  const scoped_temp_folder scratch("halto-findings");
  const std::string &folder = scratch.path;
  ASSERT_FALSE(folder.empty());
  const std::vector<std::string> inputs = {"a\xA8\x39'", "a\xF6\x30`", "\x81\x30|", "\xA8\x39\\",
                                           "x\x81\x30 "};
  ASSERT_TRUE(use_locale("zh_CN.GB18030"));
  for (qs style : {qs::shell, qs::shell_always, qs::shell_escape, qs::shell_escape_always}) {
    for (const std::string &input : inputs) {
      SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(style) << ", input "
                                      << hex_of(input));
      std::string word = quoted(input, make_options(style));
      bool escapes = style == qs::shell_escape || style == qs::shell_escape_always;
      const char *shell = escapes ? bash_path : dash_path;
      std::map<size_t, std::vector<std::string>> words =
          shell_reads(shell, folder, {word}, {0}, "zh_CN.GB18030");
      EXPECT_EQ(words[0], std::vector<std::string>{input}) << "word " << hex_of(word);
    }
  }
  use_locale("C");
}

}  // namespace
