// halto tests - how much longer than on its own a real run may take in this test program.
#ifndef HALTO_TESTS_TIME_SCALE_H
#define HALTO_TESTS_TIME_SCALE_H

#include <stdlib.h>
#include <string.h>

/// The factor for an upper bound on the time that a real run takes: 20 where this program runs
/// under valgrind (the memcheck preset), which runs it and every halto it starts many times
/// slower, and 1 otherwise. A bound that a fault must still break under valgrind does better
/// with a run that would take far longer (see the tests of runs that must not wait).
inline double time_scale() {
  const char *preload = getenv("LD_PRELOAD");
  return preload != nullptr && strstr(preload, "vgpreload") != nullptr ? 20 : 1;
}

#endif  // HALTO_TESTS_TIME_SCALE_H
