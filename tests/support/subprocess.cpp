// halto tests - run a program in a real child process and collect what it did.
#include "subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "catalogue_view.h"
#include "clock.h"
#include "temp_folder.h"

namespace {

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
      // If open already returned the target's number, dup2 changed nothing, and closing here would
      // close the stream itself.
      if (fd != target) close(fd);
      return;
    }
    case stream_mode::pipe:
    case stream_mode::broken_pipe:
      // The copy made by dup2 does not inherit close-on-exec, so it outlives execve while the
      // pipe's own descriptors go.
      dup2(pipe_end, target);
      close(pipe_end);
      return;
  }
}

// In the child: default actions and an empty mask, whatever the test runner left.
void reset_signals(bool ignore_sigpipe) {
  sigset_t none;
  sigemptyset(&none);
  // A blocked mask and ignored signals would both survive execve, so they are undone here.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < 32; ++s) signal(s, SIG_DFL);  // SIGKILL and SIGSTOP refuse, and stay
  // This must follow the loop, which would set SIGPIPE back to its default.
  if (ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> halto_argv(const std::string &argv0,
                                    const std::vector<std::string> &args) {
  std::vector<std::string> argv = {argv0};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

running_process start_process(const std::string &path, const std::vector<std::string> &argv,
                              const process_options &options) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  // With close-on-exec, another child started while this one runs does not keep these ends open. A
  // stray copy of a writing end would hold back the end of file that finish_process reads up to.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0 ||
      pipe2(in_pipe, O_CLOEXEC) != 0)
    abort();
  // Closed before the fork, so that neither process holds a reader and the child's writes raise
  // SIGPIPE, or fail with EPIPE where that is ignored.
  if (options.stdout_mode == stream_mode::broken_pipe) close(out_pipe[0]);
  if (options.stderr_mode == stream_mode::broken_pipe) close(err_pipe[0]);

  // These arrays only borrow the strings' storage, so the strings must stay unchanged until the
  // fork. Both are complete by then, each ended by the null pointer that execve requires.
  std::vector<char *> args, env;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string &e : options.env) env.push_back(const_cast<char *>(e.c_str()));
#ifdef HALTO_ARGV0_RESTORER
  // valgrind starts the child it follows under its path; this puts argv[0] back. It is
  // preloaded from a copy that any user can read, at a path LD_PRELOAD takes whole.
  const std::string restorer = "LD_PRELOAD=" + shared_copy(HALTO_ARGV0_RESTORER),
                    of = "HALTO_ARGV0_OF=" + path,
                    name = "HALTO_ARGV0=" + argv[0];
  for (const std::string *e : {&restorer, &of, &name}) env.push_back(const_cast<char *>(e->c_str()));
#endif
  env.push_back(nullptr);

  // When the catalogues have a problem, the child runs without the view instead of failing.
  const bool catalogue_view = options.build_catalogues && !HALTO_CATALOGUES_IN_PLACE &&
                              build_catalogues_problem().empty();
  running_process child;
  child.started = monotonic_seconds();
  // The deadline is a fixed point in time, so output from the child does not extend it.
  child.deadline = child.started + options.timeout_seconds;
  child.pid = fork();
  if (child.pid < 0) abort();
  if (child.pid == 0) {
    reset_signals(options.ignore_sigpipe);
    dup2(in_pipe[0], 0);
    set_up_stream(1, options.stdout_mode, out_pipe[1]);
    set_up_stream(2, options.stderr_mode, err_pipe[1]);
    // Status 126 means the view could not be entered, and 127 below that execve failed. _exit
    // leaves out the exit handlers and buffered output copied from the test runner.
    if (catalogue_view && enter_catalogue_view() != nullptr) _exit(126);
    execve(path.c_str(), args.data(), env.data());
    _exit(127);
  }
  // The parent has to drop its writing ends, or its reads would never see end of file after the
  // child exits.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  if (!options.input.empty()) {
    ssize_t ignored = write(in_pipe[1], options.input.data(), options.input.size());
    (void)ignored;
  }
  // Closing the last writing end is what ends the child's standard input.
  close(in_pipe[1]);
  child.out_fd = options.stdout_mode == stream_mode::broken_pipe ? -1 : out_pipe[0];
  child.err_fd = options.stderr_mode == stream_mode::broken_pipe ? -1 : err_pipe[0];
  return child;
}

// Waits on both streams at once, so a child that fills one pipe is not stuck while the other is
// being read. It also reaps the child, so it is called once for each running_process.
process_result finish_process(running_process &child) {
  process_result result;
  struct pollfd fds[2] = {{child.out_fd, POLLIN, 0}, {child.err_fd, POLLIN, 0}};
  std::string *sinks[2] = {&result.out, &result.err};
  // poll skips negative descriptors, so a stream that is finished or was never captured stays in
  // the array as -1.
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // Worked out anew each round: with a deadline of 120 and a clock at 115.5, poll may wait 4500
    // ms.
    int wait_ms = static_cast<int>((child.deadline - monotonic_seconds()) * 1000);
    int ready = wait_ms <= 0 ? 0 : poll(fds, 2, wait_ms);
    if (ready == 0) {
      kill(child.pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    if (ready < 0) continue;  // interrupted
    for (int i = 0; i < 2; ++i) {
      // A hang-up is reported without being asked for and leads to a read as well, which returns
      // the remaining bytes first and then 0.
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
  child.out_fd = child.err_fd = -1;
  int status;
  // Repeats when a signal interrupts the wait, since status is only filled in on success.
  while (waitpid(child.pid, &status, 0) < 0) {
  }
  result.seconds = monotonic_seconds() - child.started;
  result.exited = WIFEXITED(status);
  // For a child ended by a signal, status keeps its initial -1.
  if (result.exited) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

process_result run_process(const std::string &path, const std::vector<std::string> &argv,
                           const process_options &options) {
  running_process child = start_process(path, argv, options);
  return finish_process(child);
}

process_result run_halto(const std::vector<std::string> &args, const process_options &options) {
  return run_halto_as("halto", args, options);
}

process_result run_halto_as(const std::string &argv0, const std::vector<std::string> &args,
                            const process_options &options) {
  // The path is fixed, and argv0 changes only the name the program sees as its own.
  return run_process(HALTO_BINARY, halto_argv(argv0, args), options);
}

running_process start_halto(const std::vector<std::string> &args,
                            const process_options &options) {
  return start_process(HALTO_BINARY, halto_argv("halto", args), options);
}

std::vector<std::string> locale_env(const std::string &locale) {
  return {"PATH=/usr/bin:/bin", "LOCPATH=" HALTO_TEST_LOCALES, "LC_ALL=" + locale};
}

std::vector<std::string> host_locale_env(const std::string &locale) {
  return {"PATH=/usr/bin:/bin", "LOCPATH=" HALTO_HOST_TEST_LOCALES, "LC_ALL=" + locale};
}
