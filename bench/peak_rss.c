// halto benchmark - runs a command with its standard streams on /dev/null and prints its peak
// resident memory twice, in KiB, then its exit status:
//   RU_MAXRSS VMHWM STATUS
// RU_MAXRSS is getrusage's figure for the child. Recent kernels keep it in counters that are
// summed only roughly, so it can be off by a step of up to 128 KiB. VMHWM is the high-water
// mark of /proc/PID/status, read while the child is stopped on its way out (after its exit
// handlers, before its memory is released), which the kernel sums exactly; -1 when the child
// cannot be traced.
//
// Linux counts the pages a child held before exec in its peak too, so the runner is linked
// statically: its own share stays far below that of any dynamically linked program it runs.
// Address randomisation is turned off for the child: with it, the pages that the kernel maps
// around each fault change from run to run, and so does the peak.
// Usage: peak_rss PROGRAM [ARGUMENT...]
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The number after "VmHWM:" in the status file of `pid`, or -1.
static long high_water_mark(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE *status = fopen(path, "r");
  if (status == NULL) return -1;
  long kib = -1;
  char line[256];
  while (fgets(line, sizeof line, status) != NULL)
    if (strncmp(line, "VmHWM:", 6) == 0 && sscanf(line + 6, "%ld", &kib) != 1) kib = -1;
  fclose(status);
  return kib;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fputs("usage: peak_rss PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  pid_t child = fork();
  if (child < 0) {
    perror("peak_rss: fork");
    return 2;
  }
  if (child == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0) _exit(127);
    for (int fd = 0; fd <= 2; ++fd)
      if (dup2(null_fd, fd) < 0) _exit(127);
    if (personality(ADDR_NO_RANDOMIZE) < 0) _exit(127);
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);  // untraced if refused: only VMHWM is lost
    execv(argv[1], argv + 1);
    _exit(127);
  }

  long hwm = -1;
  bool traced = false;
  int status;
  struct rusage usage;
  for (;;) {
    if (wait4(child, &status, 0, &usage) != child) {
      perror("peak_rss: wait4");
      return 2;
    }
    if (!WIFSTOPPED(status)) break;
    int signal_to_pass = 0;
    if (!traced && WSTOPSIG(status) == SIGTRAP) {
      traced = true;  // the stop after exec
      ptrace(PTRACE_SETOPTIONS, child, NULL, (void *)(long)PTRACE_O_TRACEEXIT);
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      hwm = high_water_mark(child);
    } else {
      signal_to_pass = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, child, NULL, (void *)(long)signal_to_pass);
  }
  int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  printf("%ld %ld %d\n", usage.ru_maxrss, hwm, exit_status);
  return 0;
}
