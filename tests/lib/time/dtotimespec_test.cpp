// halto tests - dtotimespec: seconds as a normalised time value, rounded up, saturated.
#include "dtotimespec.h"

#include <math.h>
#include <stdint.h>

#include <iomanip>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr time_t time_min = std::numeric_limits<time_t>::min();
constexpr time_t time_max = std::numeric_limits<time_t>::max();
// Minus and plus 2 to the power of time_t's value bits, each exact as a double.
constexpr double time_min_as_double = static_cast<double>(time_min);
constexpr double past_time_max = -time_min_as_double;

struct conversion {
  double seconds;
  time_t tv_sec;
  long tv_nsec;
};

template <size_t count>
void expect_conversions(const conversion (&rows)[count]) {
  for (const conversion &r : rows) {
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << r.seconds);
    struct timespec t = dtotimespec(r.seconds);
    EXPECT_EQ(t.tv_sec, r.tv_sec);
    EXPECT_EQ(t.tv_nsec, r.tv_nsec);
  }
}

TEST(Dtotimespec, ConvertsRoundingAnyFractionOfANanosecondUp) {
  const conversion rows[] = {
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
      {2147483647.0, 2147483647, 0},  // the largest 32-bit time_t
      {-2147483647.5, -2147483648, 500000000},
  };
  expect_conversions(rows);
}

// The fraction times 1e9 is rounded once to a double on every architecture: 32-bit x86's x87
// unit would otherwise keep 64-bit significands (the first rows) or round twice, to 64 bits
// and then to 53 (the last ones).
TEST(Dtotimespec, TheSameNanosecondsOnEveryArchitecture) {
  const conversion rows[] = {
      {0.05, 0, 50000000},             // 50000000.0000000028 exactly, 50000000 as a double
      {0.999999999, 0, 999999999},     // 999999999.0000000283 exactly
      {3.05, 3, 50000000},
      {0x1.d7c67af91a88ap-19, 0, 3516},  // about 3.515e-06: rounded twice, 3515
      {0x1.d7c67af91a88ap-18, 0, 7031},
      {0x1.46511d2905b2dp-17, 0, 9726},
  };
  expect_conversions(rows);
}

// The values next to the bounds, which depend on time_t's width.
TEST(Dtotimespec, ConvertsTheValuesNextToTheLimitsOfTimeT) {
  static_assert(std::numeric_limits<time_t>::digits == 63 ||
                    std::numeric_limits<time_t>::digits == 31,
                "a time_t of 64 or 32 bits");
  if (std::numeric_limits<time_t>::digits == 63) {
    // 2^63 - 1024, the largest double below 2^63, is a whole number.
    const conversion rows[] = {
        {static_cast<double>(time_max - 1023), time_max - 1023, 0},
        {-static_cast<double>(time_max - 1023), -(time_max - 1023), 0},
    };
    expect_conversions(rows);
  } else {
    // The doubles next to 2^31 are 2^-22 apart: no fraction there carries into the seconds.
    const conversion rows[] = {
        {past_time_max - 0x1p-22, time_max, 999999762},
        {-(past_time_max - 0x1p-22), time_min, 239},
        {past_time_max - 0.5, time_max, 500000000},
    };
    expect_conversions(rows);
  }
}

TEST(Dtotimespec, SaturatesAtTheLimitsOfTimeT) {
  struct row {
    double seconds;
    bool maximum;
  };
  const row rows[] = {
      {NAN, false},
      {-NAN, false},
      {-INFINITY, false},
      {time_min_as_double, false},  // the smallest time_t itself
      {time_min_as_double - 1, false},
      {-9223372036854775808.0, false},  // -2^63
      {-1e300, false},
      {static_cast<double>(INFINITY), true},
      {past_time_max, true},
      {past_time_max + 1, true},
      {9223372036854775808.0, true},  // 2^63
      {1e300, true},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << r.seconds);
    struct timespec t = dtotimespec(r.seconds);
    EXPECT_EQ(t.tv_sec, r.maximum ? time_max : time_min);
    EXPECT_EQ(t.tv_nsec, r.maximum ? 999999999 : 0);
  }
}

}  // namespace
