// halto - the error reporter, for a C library that has no `error` of its own.
#include "error_reporter.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "messages.h"

void error(int status, int errnum, const char *format, ...) {
  prepare_messages();  // strerror speaks the language of the user's locale
  // Standard output may be closed already (the exit-time check reports after closing it):
  // the standard streams are static objects, never freed, and a closed one holds nothing.
  fflush(stdout);
  fprintf(stderr, "%s: ", program_invocation_name);
  va_list arguments;
  va_start(arguments, format);
  vfprintf(stderr, format, arguments);
  va_end(arguments);
  if (errnum != 0) fprintf(stderr, ": %s", strerror(errnum));
  fputc('\n', stderr);
  fflush(stderr);
  if (status != 0) exit(status);
}
