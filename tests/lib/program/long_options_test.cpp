// halto tests - parse_long_options: a sole --help or --version, and nothing otherwise.
#include "long_options.h"

#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "capture.h"

namespace {

// A writable argument vector, as main receives it.
class arguments {
 public:
  explicit arguments(std::vector<std::string> args) : strings_(std::move(args)) {
    for (std::string &s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(strings_.size()); }
  char **argv() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char *> pointers_;
};

int usage_calls;
void counting_usage(int) { ++usage_calls; }

void exiting_usage(int status) {
  fprintf(stderr, "usage(%d)\n", status);
  _exit(7);
}

void parse(arguments &args, void (*usage)(int)) {
  parse_long_options(args.argc(), args.argv(), "prog", "Pkg", "3.1", usage, "Ann", "Bob",
                     static_cast<const char *>(nullptr));
}

TEST(ParseLongOptions, LeavesEverythingButASoleHelpOrVersionAlone) {
  const std::vector<std::string> rows[] = {
      {"prog"},
      {"prog", "5"},
      {"prog", "--"},
      {"prog", "-"},
      {"prog", ""},
      {"prog", "-h"},
      {"prog", "-v"},
      {"prog", "-1"},
      {"prog", "--help=x"},
      {"prog", "--version=1"},
      {"prog", "--helpx"},
      {"prog", "--x"},
      {"prog", "--help", "--help"},
      {"prog", "--version", "5"},
      {"prog", "5", "--help"},
      {"prog", "--", "--help"},
  };
  for (int saved_opterr : {1, 0, 5}) {
    for (const std::vector<std::string> &row : rows) {
      SCOPED_TRACE(testing::Message() << "opterr " << saved_opterr << ", " << row.size() - 1
                                      << " arguments, last: " << row.back());
      arguments args(row);
      usage_calls = 0;
      opterr = saved_opterr;
      // As in a fresh process: getopt forgets its place in the last row's freed strings.
      char *no_arguments[] = {const_cast<char *>("prog"), nullptr};
      optind = 0;
      getopt(1, no_arguments, "");
      optind = 1;
      std::string errors = captured(stderr, [&] { parse(args, counting_usage); });
      EXPECT_EQ(errors, "");  // no getopt diagnostic during the scan
      EXPECT_EQ(usage_calls, 0);
      EXPECT_EQ(optind, 0);
      EXPECT_EQ(opterr, saved_opterr);
      for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(args.argv()[i], row[i]);
    }
  }
  opterr = 1;
}

// After a scan that did nothing, the caller's own getopt starts again at the first argument.
TEST(ParseLongOptions, TheCallersScanStartsAfresh) {
  arguments args({"prog", "-x"});
  parse(args, counting_usage);
  opterr = 0;
  EXPECT_EQ(getopt_long(args.argc(), args.argv(), "x", nullptr, nullptr), 'x');
  EXPECT_EQ(getopt_long(args.argc(), args.argv(), "x", nullptr, nullptr), -1);
  opterr = 1;
  optind = 0;
}

TEST(ParseLongOptionsDeathTest, HelpCallsTheHelpFunctionWithZero) {
  for (const char *option : {"--help", "--hel", "--h"}) {
    SCOPED_TRACE(option);
    arguments args({"prog", option});
    EXPECT_EXIT(parse(args, exiting_usage), testing::ExitedWithCode(7), "^usage\\(0\\)\n$");
  }
}

TEST(ParseLongOptionsDeathTest, VersionPrintsTheBannerAndExitsZero) {
  for (const char *option : {"--version", "--vers", "--v"}) {
    SCOPED_TRACE(option);
    arguments args({"prog", option});
    EXPECT_EXIT(
        {
          fflush(stdout);
          dup2(2, 1);  // the banner goes to stdout: show it where the death test looks
          parse(args, exiting_usage);
        },
        testing::ExitedWithCode(0),
        "^prog \\(Pkg\\) 3\\.1\nCopyright \\(C\\) [0-9]+ [^\n]+\n[^\n]+\n[^\n]+\n[^\n]+\n\n"
        "Written by Ann and Bob\\.\n$");
  }
}

}  // namespace
