// halto tests - a call of this program's own code made in a child process, for the calls that
// end their process: how the child ended and every byte it wrote on standard output and error.
#ifndef HALTO_TESTS_CHILD_CALL_H
#define HALTO_TESTS_CHILD_CALL_H

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "clock.h"
#include "subprocess.h"

/// How the child ended and the bytes it wrote, NUL bytes included, as for a program run.
using child_call_result = process_result;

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
/// returns ends the child with status 0, one still running after `timeout_seconds` is killed.
/// SIGABRT has its default action in the child.
template <typename Call>
child_call_result call_in_child(Call call, double timeout_seconds = 60) {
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
  running_process child;
  child.pid = pid;
  child.out_fd = out_pipe[0];
  child.err_fd = err_pipe[0];
  child.started = monotonic_seconds();
  child.deadline = child.started + timeout_seconds;
  return finish_process(child);
}

#endif  // HALTO_TESTS_CHILD_CALL_H
