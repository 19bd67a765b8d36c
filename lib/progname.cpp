// halto - the program name that diagnostics and the help text show.
#include "progname.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Strips libtool's wrapper parts from argv[0] and shares the rest by pointer, so that string must
// stay alive.
const char *invocation_name = nullptr;

void set_program_name(const char *argv0) {
  if (argv0 == nullptr) {
    static constexpr char message[] = "A NULL argv[0] was passed through an exec system call.\n";
    fwrite(message, sizeof message - 1, 1, stderr);
    abort();
  }
  const char *name = argv0;
  const char *slash = strrchr(argv0, '/');
  if (slash != nullptr) {
    const char *base = slash + 1;
    // Keeps base - 7 inside the string: in "a/.libs/lt-x" the base is at 8, so the comparison
    // starts at 1.
    if (base - argv0 >= 7 && strncmp(base - 7, "/.libs/", 7) == 0) {
      name = base;
      if (strncmp(base, "lt-", 3) == 0) {
        name = base + 3;
        // Without "lt-", the value glibc set at start-up, the text after the last slash, already
        // matches.
        program_invocation_short_name = const_cast<char *>(name);
      }
    }
  }
  invocation_name = name;
  program_invocation_name = const_cast<char *>(name);
}
