// halto tests - real signals sent to the real binary while it waits.
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "clock.h"
#include "subprocess.h"

namespace {

void pause_for(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// halto started with `args` and left running, its standard error on a pipe; it is killed
// after `timeout_seconds`.
running_process start_waiting_halto(const std::vector<std::string> &args,
                                    double timeout_seconds = 20) {
  return start_halto(args, {.stdout_mode = stream_mode::dev_null,
                            .timeout_seconds = timeout_seconds});
}

// The fields of /proc/PID/stat after the command name: [0] is the state, [11] utime and
// [12] stime in clock ticks. Empty when the process is gone.
std::vector<std::string> proc_stat(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  std::vector<std::string> fields;
  size_t close_paren = line.rfind(')');
  if (close_paren == std::string::npos) return fields;
  std::istringstream rest(line.substr(close_paren + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Waits until the child is asleep in its wait (state S), at most 10 seconds.
bool wait_until_sleeping(pid_t pid) {
  for (double deadline = monotonic_seconds() + 10; monotonic_seconds() < deadline; pause_for(0.01)) {
    std::vector<std::string> fields = proc_stat(pid);
    if (!fields.empty() && fields[0] == "S") return true;
  }
  return false;
}

long cpu_ticks(pid_t pid) {
  std::vector<std::string> fields = proc_stat(pid);
  return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : -1;
}

TEST(Signals, StoppedAndContinuedWaitEndsNormally) {
  running_process child = start_waiting_halto({"1"});
  ASSERT_TRUE(wait_until_sleeping(child.pid));
  ASSERT_EQ(kill(child.pid, SIGSTOP), 0);
  int status;
  ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  // Signals whose default is to be ignored, delivered on continuing, must not end the wait.
  for (int s : {SIGCHLD, SIGWINCH, SIGURG}) kill(child.pid, s);
  pause_for(0.3);
  ASSERT_EQ(kill(child.pid, SIGCONT), 0);

  process_result r = finish_process(child);
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_GE(r.seconds, 1.0);
}

// The time spent stopped counts as waited: a 1-second wait stopped for 1.5 seconds ends when
// it is continued, not a second later.
TEST(Signals, TimeSpentStoppedCountsAsWaited) {
  running_process child = start_waiting_halto({"1"});
  ASSERT_TRUE(wait_until_sleeping(child.pid));
  double stopped_at = monotonic_seconds();
  ASSERT_EQ(kill(child.pid, SIGSTOP), 0);
  int status;
  ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  pause_for(1.5);
  double continued_at = monotonic_seconds();
  ASSERT_EQ(kill(child.pid, SIGCONT), 0);

  process_result r = finish_process(child);
  ASSERT_TRUE(r.exited) << "signal " << r.signal;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_GE(continued_at - stopped_at, 1.5);
  EXPECT_LT(monotonic_seconds() - continued_at, 0.5);
}

// The wait is of ten minutes, and a run that ends within a minute was ended by the signal,
// however slowly halto starts (under valgrind on a busy machine); a run that ignored it is
// killed at two minutes.
TEST(Signals, TerminatingSignalsTakeTheirDefaultAction) {
  constexpr double bound = 60;
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGALRM, SIGUSR1}) {
    SCOPED_TRACE(strsignal(s));
    running_process child = start_waiting_halto({"600"}, 2 * bound);
    ASSERT_TRUE(wait_until_sleeping(child.pid));
    ASSERT_EQ(kill(child.pid, s), 0);
    process_result r = finish_process(child);
    ASSERT_FALSE(r.exited);
    EXPECT_EQ(r.signal, s);
    EXPECT_EQ(r.err, "");
    EXPECT_LT(r.seconds, bound);
  }
}

TEST(Signals, EndlessWaitUsesNoProcessorTime) {
  running_process child = start_waiting_halto({"inf"});
  ASSERT_TRUE(wait_until_sleeping(child.pid));
  long before = cpu_ticks(child.pid);
  pause_for(0.5);
  long after = cpu_ticks(child.pid);
  std::vector<std::string> fields = proc_stat(child.pid);
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields[0], "S");
  ASSERT_GE(before, 0);
  EXPECT_LE(after - before, 1) << "clock ticks used while waiting";

  ASSERT_EQ(kill(child.pid, SIGTERM), 0);
  process_result r = finish_process(child);
  EXPECT_TRUE(!r.exited && r.signal == SIGTERM);
  EXPECT_EQ(r.err, "");
}

}  // namespace
