// halto - a number of seconds as a time value.
#include "dtotimespec.h"

#include <float.h>
#include <limits.h>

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

// The fraction of a second in nanoseconds, rounded once to a double, as every architecture
// whose doubles are computed as doubles rounds it. The x87 unit of 32-bit x86 computes with
// 64-bit significands: its product kept, 0.05 s would be 50000001 ns; stored as a double, the
// product would be rounded twice, which differs too for some fractions (such as the double
// just above 3.515e-06). So there the unit's precision control is set to 53 bits for the one
// multiplication. The unit's wider exponent range still keeps a product below 2^-1022 from
// becoming subnormal, whose ceiling is 1 nanosecond either way.
static double nanoseconds_of(double fraction) {
#if (defined(__i386__) || defined(__x86_64__)) && FLT_EVAL_METHOD == 2
  unsigned short control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  const unsigned short rounding_to_double =
      static_cast<unsigned short>((control & ~0x300u) | 0x200u);  // precision control bits
  // The operand and the product go through the two statements, which keeps the multiplication
  // between them.
  __asm__ volatile("fldcw %1" : "+m"(fraction) : "m"(rounding_to_double));
  double product = fraction * 1e9;
  __asm__ volatile("fldcw %1" : "+m"(product) : "m"(control));
  return product;
#else
  return fraction * 1e9;
#endif
}

struct timespec dtotimespec(double seconds) {
  if (!(seconds > lower_bound)) return {time_min, 0};
  if (!(seconds < upper_bound)) return {time_max, ns_per_second - 1};
  time_t s = static_cast<time_t>(seconds);
  double f = nanoseconds_of(seconds - static_cast<double>(s));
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
