// halto tests - an operand read as seconds: the number, the not-negative rule, the suffixes.
#include "operand.h"

#include <math.h>

#include <gtest/gtest.h>

namespace {

constexpr double invalid = -1;  // no operand gives a negative number of seconds

TEST(Operand, NumberThenAtMostOneSuffix) {
  struct row {
    const char *operand;
    double seconds;
  };
  const row rows[] = {
      {"30", 30},          {"1.5m", 90},        {"5s", 5},         {"2h", 7200},
      {"0.5d", 43200},     {" \t\n5", 5},       {"0x10", 16},      {"0x1d", 29},
      {"0x1h", 3600},      {"1e3m", 60000},     {"-0", 0},         {"1e-400", 0},
      {"0x1p-1074", 0x1p-1074},  // exact, though below the smallest normal double
      {"\v\f\r5", 5},  // the C locale's white space, all of it
      {"\xA0" "5", invalid},  // no-break space in Latin-1: not white space in C
      {"4.9406564584124654e-324", invalid},  // rounds to 0x1p-1074: inexact, a range error
      {"inf", INFINITY},   {"INFINITYd", INFINITY}, {"infs", INFINITY},
      {"1e308d", INFINITY},  // the product overflows: the longest wait, not an error
      {"5ss", invalid},    {"5 ", invalid},     {"5S", invalid},   {"5x", invalid},
      {"", invalid},       {"-", invalid},      {"-1", invalid},   {"-inf", invalid},
      {"nan", invalid},    {"NANm", invalid},   {"1e400", invalid}, {"1e-310", invalid},
      {"1,5", invalid},    {"1e", invalid},     {"s", invalid},    {"m5", invalid},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.operand);
    double seconds = invalid;
    bool valid = interval_seconds(r.operand, &seconds);
    EXPECT_EQ(valid, r.seconds != invalid);
    EXPECT_EQ(seconds, r.seconds);  // an invalid operand leaves the result alone
  }
}

}  // namespace
