// halto tests - the inputs on which the fuzz targets found a fault, kept as ordinary cases.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quotearg.h"
#include "quoting_test_support.h"
#include "subprocess.h"
#include "temp_folder.h"

namespace {

using qs = quoting_style;

// The C library of GB18030 calls a four-byte form's first two bytes followed by an ASCII byte
// incomplete when fewer than four bytes are left, and the engine took everything left as one
// sequence: the ASCII byte went out with no rule applied, an apostrophe unescaped inside the
// quotes, a grave accent with none at all. A shell must read every such word back as its input:
// dash, or bash where the word may hold $'...'.
TEST(FuzzFindings, ShellWordsEndingInAnIncompleteGb18030Form) {
  const std::string folder = make_temp_folder("halto-findings");
  ASSERT_FALSE(folder.empty());
  const std::vector<std::string> inputs = {"a\xA8\x39'", "a\xF6\x30`", "\x81\x30|", "\xA8\x39\\",
                                           "x\x81\x30 "};
  ASSERT_TRUE(use_locale("zh_CN.GB18030"));
  for (qs style : {qs::shell, qs::shell_always, qs::shell_escape, qs::shell_escape_always}) {
    for (const std::string &input : inputs) {
      SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(style) << ", input "
                                      << hex_of(input));
      std::string word = quoted(input, make_options(style));
      std::ofstream(folder + "/word.sh", std::ios::binary) << "printf %s " << word << "\n";
      process_options options;
      options.env = locale_env("zh_CN.GB18030");
      bool escapes = style == qs::shell_escape || style == qs::shell_escape_always;
      const char *shell = escapes ? "/bin/bash" : "/bin/dash";
      process_result r = run_process(shell, {shell, folder + "/word.sh"}, options);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(hex_of(r.out), hex_of(input)) << "word " << hex_of(word);
    }
  }
  use_locale("C");
  std::filesystem::remove_all(folder);
}

}  // namespace
