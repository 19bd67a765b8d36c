// halto benchmark - runs a command with its standard streams on /dev/null and prints the peak
// resident memory of the child in KiB (getrusage's ru_maxrss) and its exit status.
//
// Linux counts the pages a child held before exec in its peak too, so the runner is linked
// statically: its own share stays far below that of any dynamically linked program it runs.
// Address randomisation is turned off for the child: with it, the pages that the kernel maps
// around each fault change from run to run, and so does the peak, by up to 250 KiB.
// Usage: peak_rss PROGRAM [ARGUMENT...]
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) {
    perror("peak_rss: wait4");
    return 2;
  }
  int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  printf("%ld %d\n", usage.ru_maxrss, exit_status);
  return 0;
}
