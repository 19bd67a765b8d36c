// halto tests - every allocation of a real run failed in turn, through an LD_PRELOAD allocator.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "subprocess.h"
#include "temp_folder.h"

namespace {

constexpr char exhausted[] = "halto: memory exhausted\n";

struct sweep_case {
  const char *name;
  std::string program;
  std::vector<std::string> argv;
  bool must_exhaust;  // the program itself allocates, so some failure must reach xalloc_die
  std::string alias_folder = "/nonexistent/halto-test";  // for CHARSETALIASDIR
};

class AllocFailure : public TempFolderTest {
 protected:
  AllocFailure() : TempFolderTest("halto-alloc") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    report_ = folder_ + "/report";
    // LD_PRELOAD splits its list at spaces and colons, which the build tree's path may hold.
    preload_ = shared_copy(FAILING_MALLOC);
    ASSERT_FALSE(preload_.empty());
  }

  // Runs with allocation `nth` failing (0: none); `failed` tells whether the run reached it.
  process_result run(const sweep_case &c, unsigned nth, bool onward, bool *failed) {
    unlink(report_.c_str());
    process_options options;
    options.env = {"PATH=/usr/bin:/bin", "LC_ALL=C", "CHARSETALIASDIR=" + c.alias_folder,
                   "LD_PRELOAD=" + preload_, "FAILING_MALLOC_NTH=" + std::to_string(nth),
                   "FAILING_MALLOC_REPORT=" + report_};
    if (onward) options.env.push_back("FAILING_MALLOC_ONWARD=1");
    options.timeout_seconds = 10;
    process_result r = run_process(c.program, c.argv, options);
    *failed = access(report_.c_str(), F_OK) == 0;
    return r;
  }

  // Fails allocation 1, 2, ... until a run gets through without reaching it.
  void sweep(const sweep_case &c) {
    SCOPED_TRACE(c.name);
    bool failed;
    process_result clean = run(c, 0, false, &failed);
    ASSERT_TRUE(clean.exited && !clean.timed_out);
    ASSERT_FALSE(failed);
    int exhaustions = 0;
    for (bool onward : {false, true}) {
      for (unsigned nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << (onward ? "from allocation " : "allocation ") << nth);
        ASSERT_LT(nth, 100000u) << "the run never gets through";
        process_result r = run(c, nth, onward, &failed);
        if (!failed) {
          EXPECT_EQ(r.status, clean.status);
          EXPECT_EQ(r.out, clean.out);
          EXPECT_EQ(r.err, clean.err);
          break;
        }
        ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
        ASSERT_FALSE(r.timed_out);
        bool same = r.status == clean.status && r.out == clean.out && r.err == clean.err;
        if (!same) {
          EXPECT_EQ(r.status, 1);
          EXPECT_EQ(r.err, exhausted);
          // error() flushes what was written so far, and nothing follows it.
          EXPECT_EQ(r.out, clean.out.substr(0, r.out.size()));
          ++exhaustions;
        }
      }
    }
    if (c.must_exhaust) {
      EXPECT_GT(exhaustions, 0) << "no failure reached xalloc_die";
    }
  }

  std::string report_, preload_;
};

TEST_F(AllocFailure, EveryRunEndsCleanOrExhausted) {
  const std::string long_operand = "5x" + std::string(300, '\a');
  // Entries that leave the C locale's name alone: a table that cannot grow changes nothing.
  std::ofstream(folder_ + "/charset.alias")
      << "# for other systems\nISO8859-1 ISO-8859-1\nEUCJP EUC-JP\nBIG5HKSCS BIG5-HKSCS\n";
  const std::vector<sweep_case> cases = {
      {"a valid wait", HALTO_BINARY, {"halto", "0", "0.001s"}, false},
      {"a bad operand longer than the static slot", HALTO_BINARY, {"halto", long_operand}, true},
      {"several bad operands", HALTO_BINARY, {"halto", "--", "1", std::string(400, 'y'), "-0x", ""},
       true},
      {"an alias table of three entries", HALTO_BINARY, {"halto", "0x1p-3", long_operand}, true,
       folder_},
      {"--help", HALTO_BINARY, {"halto", "--help"}, false},
      {"--version", HALTO_BINARY, {"halto", "--version"}, false},
      {"high slot numbers", QUOTE_SLOTS_PROBE,
       {"halto", "0", "short", "7", "seven", "3000", std::string(500, '\t'), "2", "two",
        "100000", "far"},
       true},
  };
  for (const sweep_case &c : cases) sweep(c);
}

}  // namespace
