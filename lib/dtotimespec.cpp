// halto - a number of seconds as a time value.
#include "dtotimespec.h"

#include <stdint.h>

// Converts seconds to a timespec, rounding up to a whole nanosecond and clamping values outside
// the 64-bit range.
static constexpr double lower_bound = -9223372036854775808.0;  // -2^63
static constexpr double upper_bound = 9223372036854775808.0;   // 2^63
static constexpr int64_t ns_per_second = 1000000000;

struct timespec dtotimespec(double seconds) {
  // The negated comparison also sends NaN here.
  if (!(seconds > lower_bound)) return {INT64_MIN, 0};
  if (!(seconds < upper_bound)) return {INT64_MAX, ns_per_second - 1};
  int64_t s = static_cast<int64_t>(seconds);
  double f = (seconds - static_cast<double>(s)) * 1e9;
  int64_t ns = static_cast<int64_t>(f);
  ns += f > static_cast<double>(ns);
  s += ns / ns_per_second;
  ns %= ns_per_second;
  // For -0.25, s is 0 and ns -250000000, which become -1 and 750000000.
  if (ns < 0) {
    s -= 1;
    ns += ns_per_second;
  }
  return {s, ns};
}
