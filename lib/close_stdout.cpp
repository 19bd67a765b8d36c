// halto - the exit-time check (placeholder).
#include "close_stdout.h"

#include <stdio.h>
#include <unistd.h>

#include "failure_status.h"

// Closes stdout, then stderr, and ends the process at once with failure_status when either close
// fails.
void close_stdout_set_file_name(const char *) {}
void close_stdout_set_ignore_EPIPE(bool) {}

void close_stdout() {
  if (fclose(stdout) != 0) _exit(failure_status);
  if (fclose(stderr) != 0) _exit(failure_status);
}
