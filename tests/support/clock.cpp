// halto tests - the monotonic clock, for the tests that time what they start.
#include "clock.h"

#include <time.h>

double monotonic_seconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
