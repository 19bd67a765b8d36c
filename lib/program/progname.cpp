// halto - the program name that diagnostics and the help text show.
#include "progname.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

const char *invocation_name = nullptr;

// Written out rather than taken from the C library: strrchr and strncmp would each cost every
// start a run-time symbol lookup, far more than these loops (what one costs, and what the start
// binds, is in tests/scripts/imported_functions.txt).
static const char *last_slash(const char *text) {
  const char *slash = nullptr;
  for (; *text != '\0'; ++text)
    if (*text == '/') slash = text;
  return slash;
}

static bool starts_with(const char *text, const char *prefix) {
  for (; *prefix != '\0'; ++text, ++prefix)
    if (*text != *prefix) return false;
  return true;
}

void set_program_name(const char *argv0) {
  if (argv0 == nullptr) {
    static constexpr char message[] = "A NULL argv[0] was passed through an exec system call.\n";
    fwrite(message, sizeof message - 1, 1, stderr);
    abort();
  }
  const char *name = argv0;
  const char *slash = last_slash(argv0);
  if (slash != nullptr) {
    const char *base = slash + 1;
    if (base - argv0 >= 7 && starts_with(base - 7, "/.libs/")) {
      name = base;
      if (starts_with(base, "lt-")) {
        name = base + 3;
        program_invocation_short_name = const_cast<char *>(name);
      }
    }
  }
  invocation_name = name;
  program_invocation_name = const_cast<char *>(name);
}
