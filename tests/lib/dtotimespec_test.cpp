// halto tests - dtotimespec: seconds as a normalised time value, rounded up, saturated.
#include "dtotimespec.h"

#include <math.h>
#include <stdint.h>

#include <iomanip>

#include <gtest/gtest.h>

namespace {

TEST(Dtotimespec, ConvertsRoundingAnyFractionOfANanosecondUp) {
  struct row {
    double seconds;
    time_t tv_sec;
    // Counts forward from tv_sec even for negative times, so it stays within 0 to 999999999: -1.5
    // is -2 s plus 500000000 ns.
    long tv_nsec;
  };
  // Up means towards positive infinity: -1e-10 becomes 0, and -5.9999999999, which is -6 s plus
  // 0.1 ns, gets 1 ns. The double nearest 1.000000001 lies slightly above it, hence 2 ns.
  const row rows[] = {
      {0, 0, 0},
      {-0.0, 0, 0},
      {1, 1, 0},
      {1.5, 1, 500000000},
      {1.1, 1, 100000001},  // 1.1 - 1 is slightly above 0.1 in double arithmetic
      {1.000000001, 1, 2},
      {1e-10, 0, 1},
      {1e-300, 0, 1},
      {4.9406564584124654e-324, 0, 1},  // the smallest subnormal
      {5.9999999999, 6, 0},             // the ceiling reaches a whole second
      {0.999999999, 0, 999999999},
      {2073600.5, 2073600, 500000000},
      {-1.5, -2, 500000000},
      {-0.25, -1, 750000000},
      {-1e-10, 0, 0},
      {-1, -1, 0},
      {-5.9999999999, -6, 1},
      {9223372036854774784.0, INT64_C(9223372036854774784), 0},  // largest double below 2^63
      {-9223372036854774784.0, -INT64_C(9223372036854774784), 0},
  };
  for (const row &r : rows) {
    // Seventeen digits tell any two doubles apart; the default six would show 5.9999999999 as 6.
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << r.seconds);
    struct timespec t = dtotimespec(r.seconds);
    EXPECT_EQ(t.tv_sec, r.tv_sec);
    EXPECT_EQ(t.tv_nsec, r.tv_nsec);
  }
}

TEST(Dtotimespec, SaturatesAtTheLimitsOfTimeT) {
  struct row {
    double seconds;
    // Which limit is expected; NaN of either sign goes to the minimum.
    bool maximum;
  };
  const row rows[] = {
      {NAN, false},
      {-NAN, false},
      {-INFINITY, false},
      {-9223372036854775808.0, false},  // -2^63 itself
      {-1e300, false},
      {static_cast<double>(INFINITY), true},
      {9223372036854775808.0, true},  // 2^63
      {static_cast<double>(INT64_MAX), true},  // rounds to 2^63
      {1e300, true},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.seconds);
    struct timespec t = dtotimespec(r.seconds);
    // The limits are the last nanosecond of the last second and the first of the first, which
    // takes a 64-bit time_t.
    EXPECT_EQ(t.tv_sec, r.maximum ? INT64_MAX : INT64_MIN);
    EXPECT_EQ(t.tv_nsec, r.maximum ? 999999999 : 0);
  }
}

}  // namespace
