// halto - the exit-time check of standard output and standard error.
#include "close_stdout.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "close_stream.h"
#include "error_reporter.h"
#include "failure_status.h"
#include "messages.h"
#include "quotearg.h"

static const char *close_stdout_file_name = nullptr;
static bool close_stdout_ignore_epipe = false;

void close_stdout_set_file_name(const char *file) {
  close_stdout_file_name = file;
}

void close_stdout_set_ignore_EPIPE(bool ignore) {
  close_stdout_ignore_epipe = ignore;
}

void close_stdout() {
  if (close_stream(stdout) != 0 && !(close_stdout_ignore_epipe && errno == EPIPE)) {
    // TRANSLATORS: output written to standard output was lost; the system's reason may follow.
    const char *message = translate("write error");
    if (close_stdout_file_name != nullptr) {
      const char *name = quotearg_colon(close_stdout_file_name);
      error(0, errno, "%s: %s", name, message);
    } else {
      error(0, errno, "%s", message);
    }
    _exit(failure_status);  // already inside exit, which must not be called again
  }
  if (close_stream(stderr) != 0) _exit(failure_status);
}
