// halto tests - a program with the exit-time check, driven by its arguments, for the settings
// and paths that halto itself never takes.
//
// Each argument is one step, done in order:
//   name=FILE      close_stdout_set_file_name(FILE)
//   ignore-epipe   close_stdout_set_ignore_EPIPE(true)
//   out=TEXT       TEXT to standard output (buffered)
//   err=TEXT       TEXT to standard error
//   flush          fflush(stdout), its result ignored
//   status=N       the status main returns, or that error-exit passes on
//   failure=N      failure_status = N
//   error-exit     the error reporter with that status
//   alloc-die      an allocation whose size overflows
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "close_stdout.h"
#include "error_reporter.h"
#include "failure_status.h"
#include "progname.h"
#include "xalloc.h"

static const char *value_of(const char *argument, const char *key) {
  size_t length = strlen(key);
  return strncmp(argument, key, length) == 0 ? argument + length : nullptr;
}

int main(int argc, char **argv) {
  set_program_name(argv[0]);
  atexit(close_stdout);
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const char *argument = argv[i];
    const char *value;
    if ((value = value_of(argument, "name=")) != nullptr) {
      close_stdout_set_file_name(value);
    } else if (strcmp(argument, "ignore-epipe") == 0) {
      close_stdout_set_ignore_EPIPE(true);
    } else if ((value = value_of(argument, "out=")) != nullptr) {
      fputs(value, stdout);
    } else if ((value = value_of(argument, "err=")) != nullptr) {
      fputs(value, stderr);
    } else if (strcmp(argument, "flush") == 0) {
      fflush(stdout);
    } else if ((value = value_of(argument, "status=")) != nullptr) {
      status = atoi(value);
    } else if ((value = value_of(argument, "failure=")) != nullptr) {
      failure_status = atoi(value);
    } else if (strcmp(argument, "error-exit") == 0) {
      error(status, 0, "gave up");
    } else if (strcmp(argument, "alloc-die") == 0) {
      xnmalloc(SIZE_MAX, 2);
    } else {
      abort();  // a mistake in the test
    }
  }
  return status;
}
