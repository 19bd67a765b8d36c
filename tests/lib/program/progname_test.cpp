// halto tests - set_program_name: the name kept from argv[0], and a null argv[0].
#include "progname.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "abort_note.h"
#include "child_call.h"

namespace {

// Each test starts from the names the C library gave and puts them back afterwards.
class ProgramName : public testing::Test {
 protected:
  void SetUp() override {
    saved_name = program_invocation_name;
    saved_short_name = program_invocation_short_name;
    saved_invocation_name = invocation_name;
  }
  void TearDown() override {
    program_invocation_name = saved_name;
    program_invocation_short_name = saved_short_name;
    invocation_name = saved_invocation_name;
  }
  char *saved_name = nullptr;
  char *saved_short_name = nullptr;
  const char *saved_invocation_name = nullptr;
};

TEST_F(ProgramName, PointsIntoArgvZeroDroppingALibtoolFolder) {
  struct row {
    const char *argv0;
    size_t name_offset;    // where the name starts in argv0
    bool sets_short_name;  // only after "/.libs/lt-"
  };
  const row rows[] = {
      {"halto", 0, false},
      {"./bin/halto", 0, false},
      {"/usr/bin/halto", 0, false},
      {"", 0, false},
      {"/opt/x/.libs/lt-halto", 16, true},
      {"/opt/x/.libs/halto", 13, false},
      {"/.libs/halto", 7, false},  // the base name starts exactly 7 bytes in
      {"/.libs/lt-halto", 10, true},
      {".libs/lt-halto", 0, false},  // only 6 bytes before the base name
      {".libs/halto", 0, false},
      {"x.libs/halto", 0, false},
      {"/opt/x/_libs/lt-halto", 0, false},
      {"/opt/x/.libs.d/lt-halto", 0, false},
      {"/opt/x/.libs/lt-", 16, true},
      {"/opt/x/.libs/", 13, false},
      {"/opt/x/.libs/lt", 13, false},
      {"/opt/.libs/x/lt-halto", 0, false},  // .libs must hold the program itself
      {"lt-halto", 0, false},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.argv0);
    std::string argv0 = r.argv0;  // a private copy, to see the name point into it
    char unchanged[] = "unchanged";
    program_invocation_short_name = unchanged;
    set_program_name(argv0.c_str());
    EXPECT_EQ(invocation_name, argv0.c_str() + r.name_offset);
    EXPECT_EQ(program_invocation_name, argv0.c_str() + r.name_offset);
    if (r.sets_short_name) {
      EXPECT_EQ(program_invocation_short_name, argv0.c_str() + r.name_offset);
    } else {
      EXPECT_EQ(program_invocation_short_name, unchanged);
    }
  }
}

// The 7 bytes before the base name must lie inside argv[0]. Here the byte in front of the
// argument is a '/', so that a look before its start would find "/.libs/".
TEST_F(ProgramName, LooksOnlyInsideTheArgument) {
  char memory[] = "/.libs/lt-halto";
  const char *argv0 = memory + 1;
  char unchanged[] = "unchanged";
  program_invocation_short_name = unchanged;
  set_program_name(argv0);
  EXPECT_EQ(invocation_name, argv0);
  EXPECT_EQ(program_invocation_name, argv0);
  EXPECT_EQ(program_invocation_short_name, unchanged);
}

// Each test runs with standard error open, on /dev/null where this program started with it
// closed, and closed again at the end: a death test sees what its child writes on standard
// error only where the program has one, and with it closed it fails or never ends.
class ProgramNameDeathTest : public testing::Test {
 protected:
  void SetUp() override {
    opened_ = fcntl(STDERR_FILENO, F_GETFD) == -1;
    if (!opened_) return;
    const int fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    if (fd != STDERR_FILENO) {
      ASSERT_EQ(dup2(fd, STDERR_FILENO), STDERR_FILENO);
      close(fd);
    }
  }
  void TearDown() override {
    if (opened_) close(STDERR_FILENO);
  }

 private:
  bool opened_ = false;
};

TEST_F(ProgramNameDeathTest, ANullArgvZeroWritesTheFixedMessageAndAborts) {
  EXPECT_EXIT(set_program_name(nullptr), testing::KilledBySignal(SIGABRT),
              "^A NULL argv\\[0\\] was passed through an exec system call\\.\n" AFTER_ABORT);
}

// The same, byte for byte: the message and nothing after it, not even a NUL, which the
// pattern above cannot see; nothing on standard output.
TEST_F(ProgramNameDeathTest, ANullArgvZeroWritesExactlyTheMessage) {
  const std::string message = "A NULL argv[0] was passed through an exec system call.\n";
  child_call_result r = call_in_child([] { set_program_name(nullptr); });
  EXPECT_FALSE(r.exited) << "exit status " << r.status;
  EXPECT_EQ(r.signal, SIGABRT) << strsignal(r.signal);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err == message || r.err == message + qemu_abort_note)
      << testing::PrintToString(r.err);
}

}  // namespace
