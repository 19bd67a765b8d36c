// halto - a number of seconds as a time value.
#include "dtotimespec.h"

#include <limits.h>

#include "double_arithmetic.h"

// time_t is a signed integer type with no limit macros of its own, and the C++ library's
// limits are not there for every C library the module is built with: its largest value has
// every bit but the sign bit set. Its smallest value is minus a power of two, so both bounds
// are exact doubles; the largest time_t rounds to the upper bound where time_t is wider than a
// double's significand.
static_assert(static_cast<time_t>(-1) < 0, "time_t is signed");
static constexpr time_t time_max = static_cast<time_t>(
    ((static_cast<time_t>(1) << (sizeof(time_t) * CHAR_BIT - 2)) - 1) * 2 + 1);
static constexpr time_t time_min = -time_max - 1;
static constexpr double lower_bound = static_cast<double>(time_min);
static constexpr double upper_bound = -lower_bound;
static constexpr long ns_per_second = 1000000000;

struct timespec dtotimespec(double seconds) {
  if (!(seconds > lower_bound)) return {time_min, 0};
  if (!(seconds < upper_bound)) return {time_max, ns_per_second - 1};
  time_t s = static_cast<time_t>(seconds);
  // The product rounded once, as every architecture rounds it: on x87, 0.05 s would be
  // 50000001 ns with the product's 64-bit significand, and some fractions (such as the double
  // just above 3.515e-06) would lose a nanosecond rounded twice.
  double f = double_product(seconds - static_cast<double>(s), 1e9);
  long ns = static_cast<long>(f);
  ns += f > static_cast<double>(ns);
  // No overflow: a fraction can carry into the seconds only where a double has steps below a
  // nanosecond, far inside the bounds, and borrow only from a value above the lower bound.
  s += ns / ns_per_second;
  ns %= ns_per_second;
  if (ns < 0) {
    s -= 1;
    ns += ns_per_second;
  }
  return {s, ns};
}
