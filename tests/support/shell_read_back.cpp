// halto tests - quoted words read back by a real shell.
#include "shell_read_back.h"

#include <fstream>

#include <gtest/gtest.h>

#include "quoting_test_support.h"
#include "subprocess.h"

// Has a real shell split quoted texts into words, then takes its output apart. The script calls
// judge_word once for each chosen text, pasted in as it stands after its index, and the shell
// answers in NUL-terminated fields. These are regrouped into records of index, count and words, up
// to the first record that does not fit.
std::map<size_t, std::vector<std::string>> shell_reads(const char *shell,
                                                       const std::string &folder,
                                                       const std::vector<std::string> &texts,
                                                       const std::vector<size_t> &chosen,
                                                       const char *locale) {
  // The guard is needed because printf without arguments still runs its format once, which would
  // add an empty field that a count of 0 does not announce.
  std::string script =
      "judge_word() { printf '%s\\0%s\\0' \"$1\" $(($# - 1)); shift; "
      "[ $# -eq 0 ] || printf '%s\\0' \"$@\"; }\n";
  for (size_t k : chosen) script += "judge_word " + std::to_string(k) + " " + texts[k] + "\n";
  const std::string path = folder + "/judge.sh";
  std::ofstream(path, std::ios::binary) << script;
  process_options options;
  options.env = host_locale_env(locale);
  options.timeout_seconds = 120;
  process_result r = run_process(shell, {shell, path}, options);
  EXPECT_TRUE(r.exited && r.status == 0) << shell << " in " << locale << ": " << r.err;

  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t end; (end = r.out.find('\0', start)) != std::string::npos; start = end + 1)
    fields.push_back(r.out.substr(start, end - start));
  // A text that swallowed the end of its line shows up as a field where a number should stand.
  std::map<size_t, std::vector<std::string>> words;
  for (size_t at = 0; at + 1 < fields.size();) {
    size_t number = std::stoul(fields[at]);
    size_t count = std::stoul(fields[at + 1]);
    // Converting the number back rejects a field such as "12abc", which stoul reads as 12.
    if (std::to_string(number) != fields[at] || words.count(number) != 0 ||
        at + 2 + count > fields.size()) {
      ADD_FAILURE() << shell << " in " << locale << ": output out of step at field " << at
                    << ": " << hex_of(fields[at]);
      break;
    }
    // This creates the entry even for a count of 0, so a text that gave no words differs from one
    // never read.
    std::vector<std::string> &read = words[number];
    for (size_t k = 0; k < count; ++k) read.push_back(fields[at + 2 + k]);
    at += 2 + count;
  }
  return words;
}
