// halto tests - real signals sent to the real binary while it waits.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

double now_seconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void pause_for(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A halto child left running, with its standard error on a pipe.
struct waiting_halto {
  pid_t pid = -1;
  int err_fd = -1;
  double started = 0;
};

waiting_halto start_halto(const std::vector<std::string> &args) {
  std::vector<std::string> argv = {"halto"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char *> pointers;
  for (std::string &a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  char *env[] = {const_cast<char *>("PATH=/usr/bin:/bin"), nullptr};

  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) abort();
  waiting_halto child;
  child.started = now_seconds();
  child.pid = fork();
  if (child.pid < 0) abort();
  if (child.pid == 0) {
    // Default actions and an empty mask, whatever the test runner left.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGALRM, SIGUSR1, SIGCHLD, SIGWINCH, SIGURG})
      signal(s, SIG_DFL);
    dup2(err_pipe[1], 2);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    execve(HALTO_BINARY, pointers.data(), env);
    _exit(127);
  }
  close(err_pipe[1]);
  child.err_fd = err_pipe[0];
  return child;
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
  for (double deadline = now_seconds() + 10; now_seconds() < deadline; pause_for(0.01)) {
    std::vector<std::string> fields = proc_stat(pid);
    if (!fields.empty() && fields[0] == "S") return true;
  }
  return false;
}

long cpu_ticks(pid_t pid) {
  std::vector<std::string> fields = proc_stat(pid);
  return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : -1;
}

// Reaps the child; returns its wait status and its whole standard error.
int finish(waiting_halto &child, std::string *err) {
  int status;
  while (waitpid(child.pid, &status, 0) < 0) {
  }
  char buffer[4096];
  for (ssize_t n; (n = read(child.err_fd, buffer, sizeof buffer)) > 0;)
    err->append(buffer, static_cast<size_t>(n));
  close(child.err_fd);
  return status;
}

TEST(Signals, StoppedAndContinuedWaitEndsNormally) {
  waiting_halto child = start_halto({"1"});
  ASSERT_TRUE(wait_until_sleeping(child.pid));
  ASSERT_EQ(kill(child.pid, SIGSTOP), 0);
  int status;
  ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  // Signals whose default is to be ignored, delivered on continuing, must not end the wait.
  for (int s : {SIGCHLD, SIGWINCH, SIGURG}) kill(child.pid, s);
  pause_for(0.3);
  ASSERT_EQ(kill(child.pid, SIGCONT), 0);

  std::string err;
  status = finish(child, &err);
  double elapsed = now_seconds() - child.started;
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(err, "");
  EXPECT_GE(elapsed, 1.0);
}

TEST(Signals, TerminatingSignalsTakeTheirDefaultAction) {
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGALRM, SIGUSR1}) {
    SCOPED_TRACE(strsignal(s));
    waiting_halto child = start_halto({"10"});
    ASSERT_TRUE(wait_until_sleeping(child.pid));
    ASSERT_EQ(kill(child.pid, s), 0);
    std::string err;
    int status = finish(child, &err);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), s);
    EXPECT_EQ(err, "");
    EXPECT_LT(now_seconds() - child.started, 9.0);
  }
}

TEST(Signals, EndlessWaitUsesNoProcessorTime) {
  waiting_halto child = start_halto({"inf"});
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
  std::string err;
  int status = finish(child, &err);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(err, "");
}

}  // namespace
