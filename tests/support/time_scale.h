// halto tests - how much longer than on its own a real run may take in this test program.
#ifndef HALTO_TESTS_TIME_SCALE_H
#define HALTO_TESTS_TIME_SCALE_H

#include <stdlib.h>
#include <string.h>

#if defined(__SANITIZE_ADDRESS__)
#define HALTO_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALTO_TESTS_SANITIZED 1
#endif
#endif
#ifndef HALTO_TESTS_SANITIZED
#define HALTO_TESTS_SANITIZED 0
#endif

/// The factor for an upper bound on the time that a real run takes: 20 where this program runs
/// under valgrind (the memcheck preset), which runs it and every halto it starts many times
/// slower; 3 in a build with AddressSanitizer (the sanitize preset), whose halto is built so
/// too; 1 otherwise. A bound that a fault must still break under valgrind does better with a
/// run that would take far longer (see the tests of runs that must not wait).
inline double time_scale() {
  const char *preload = getenv("LD_PRELOAD");
  if (preload != nullptr && strstr(preload, "vgpreload") != nullptr) return 20;
  return HALTO_TESTS_SANITIZED ? 3 : 1;
}

#endif  // HALTO_TESTS_TIME_SCALE_H
