// halto tests - a call of this program's own code made in a child process, for the calls that
// end their process: how the child ended and every byte it wrote on standard output and error.
#ifndef HALTO_TESTS_CHILD_CALL_H
#define HALTO_TESTS_CHILD_CALL_H

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

struct child_call_result {
  bool exited = false;  // false: ended by a signal
  int status = -1;      // exit status when exited
  int signal = 0;       // the signal that ended it otherwise
  std::string out;      // the bytes written on standard output, NUL bytes included
  std::string err;      // the same for standard error
};

/// What qemu-user writes on standard error when the program it runs aborts, as the tests of
/// another architecture run under it: the one text that may follow a call that aborts.
inline const std::string qemu_abort_note = "qemu: uncaught target signal 6 (Aborted) - core dumped\n";

/// A pipe whose two ends lie above the standard descriptors: where this program started with
/// one of those closed, pipe gives its number, which the child's set-up would close or replace.
inline void pipe_above_standard_descriptors(int ends[2]) {
  if (pipe(ends) != 0) abort();
  for (int i = 0; i < 2; ++i) {
    if (ends[i] > STDERR_FILENO) continue;
    const int moved = fcntl(ends[i], F_DUPFD, STDERR_FILENO + 1);
    if (moved < 0) abort();
    close(ends[i]);
    ends[i] = moved;
  }
}

/// Runs `call` in a child whose standard output and error are pipes read here; a call that
/// returns ends the child with status 0. SIGABRT has its default action in the child.
template <typename Call>
child_call_result call_in_child(Call call) {
  child_call_result result;
  fflush(nullptr);  // nothing buffered here is written twice
  int out_pipe[2], err_pipe[2];
  pipe_above_standard_descriptors(out_pipe);
  pipe_above_standard_descriptors(err_pipe);
  pid_t pid = fork();
  if (pid < 0) abort();
  if (pid == 0) {
    signal(SIGABRT, SIG_DFL);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    call();
    _exit(0);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string *sinks[2] = {&result.out, &result.err};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (poll(fds, 2, -1) < 0) continue;  // interrupted
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  int status;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) abort();
  result.exited = WIFEXITED(status);
  if (result.exited) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

#endif  // HALTO_TESTS_CHILD_CALL_H
