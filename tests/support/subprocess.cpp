// halto tests - run a program in a real child process and collect what it did.
#include "subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

double now_seconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// In the child: make descriptor `target` what `mode` asks for; `pipe_end` is its pipe's
// writing end for stream_mode::pipe and broken_pipe.
void set_up_stream(int target, stream_mode mode, int pipe_end) {
  switch (mode) {
    case stream_mode::closed:
      close(target);
      return;
    case stream_mode::dev_full:
    case stream_mode::dev_null: {
      int fd = open(mode == stream_mode::dev_full ? "/dev/full" : "/dev/null", O_WRONLY);
      dup2(fd, target);
      if (fd != target) close(fd);
      return;
    }
    case stream_mode::pipe:
    case stream_mode::broken_pipe:
      dup2(pipe_end, target);
      close(pipe_end);
      return;
  }
}

}  // namespace

process_result run_process(const std::string &path, const std::vector<std::string> &argv,
                           const process_options &options) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0 ||
      pipe2(in_pipe, O_CLOEXEC) != 0)
    abort();
  if (options.stdout_mode == stream_mode::broken_pipe) close(out_pipe[0]);
  if (options.stderr_mode == stream_mode::broken_pipe) close(err_pipe[0]);

  std::vector<char *> args, env;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string &e : options.env) env.push_back(const_cast<char *>(e.c_str()));
#ifdef HALTO_ARGV0_RESTORER
  // valgrind starts the child it follows under its path; this puts argv[0] back.
  const std::string restorer = "LD_PRELOAD=" HALTO_ARGV0_RESTORER, of = "HALTO_ARGV0_OF=" + path,
                    name = "HALTO_ARGV0=" + argv[0];
  for (const std::string *e : {&restorer, &of, &name}) env.push_back(const_cast<char *>(e->c_str()));
#endif
  env.push_back(nullptr);

  double start = now_seconds();
  pid_t pid = fork();
  if (pid < 0) abort();
  if (pid == 0) {
    signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    dup2(in_pipe[0], 0);
    set_up_stream(1, options.stdout_mode, out_pipe[1]);
    set_up_stream(2, options.stderr_mode, err_pipe[1]);
    execve(path.c_str(), args.data(), env.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  if (!options.input.empty()) {
    ssize_t ignored = write(in_pipe[1], options.input.data(), options.input.size());
    (void)ignored;
  }
  close(in_pipe[1]);

  process_result result;
  struct pollfd fds[2] = {
      {options.stdout_mode == stream_mode::broken_pipe ? -1 : out_pipe[0], POLLIN, 0},
      {options.stderr_mode == stream_mode::broken_pipe ? -1 : err_pipe[0], POLLIN, 0},
  };
  std::string *sinks[2] = {&result.out, &result.err};
  double deadline = start + options.timeout_seconds;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    int wait_ms = static_cast<int>((deadline - now_seconds()) * 1000);
    int ready = wait_ms <= 0 ? 0 : poll(fds, 2, wait_ms);
    if (ready == 0) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    if (ready < 0) continue;  // interrupted
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  for (struct pollfd &p : fds)
    if (p.fd >= 0) close(p.fd);
  int status;
  while (waitpid(pid, &status, 0) < 0) {
  }
  result.seconds = now_seconds() - start;
  result.exited = WIFEXITED(status);
  if (result.exited) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::vector<std::string> locale_env(const std::string &locale) {
  return {"PATH=/usr/bin:/bin", "LOCPATH=" HALTO_TEST_LOCALES, "LC_ALL=" + locale};
}
