// halto tests - an operand read as seconds: the number, the not-negative rule, the suffixes,
// and the range of a double. A plain program (support/plain_check.h), so that a build with
// another C library runs the same table against its own conversion.
#include <float.h>
#include <math.h>
#include <stdio.h>

#include "operand.h"
#include "plain_check.h"

namespace {

constexpr double invalid = -1;  // no operand gives a negative number of seconds

struct row {
  const char *operand;
  double seconds;
};

void check_rows(const row *rows, size_t count) {
  for (const row *r = rows; r != rows + count; ++r) {
    plain_current_detail = r->operand;
    double seconds = invalid;
    bool valid = interval_seconds(r->operand, &seconds);
    PLAIN_CHECK_EQ(valid, r->seconds != invalid);
    // An invalid operand leaves the result alone.
    if (!(seconds == r->seconds)) fprintf(stderr, "  %a seconds, wanted %a\n", seconds, r->seconds);
    PLAIN_CHECK(seconds == r->seconds);
  }
}

void number_then_at_most_one_suffix() {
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
  check_rows(rows, sizeof rows / sizeof rows[0]);
}

// 2^-1074, the smallest subnormal double, in full, less its last two digits 25.
#define SMALLEST_SUBNORMAL_BUT_25 \
  "4.94065645841246544176568792868221372365059802614324764425585682500675507270208751865299"\
  "8363616359923797965646954457177309266567103559397963987747960107818781263007131903114045"\
  "2784581716784898210368871863605699873072305000638740915356498438731247339727316961514003"\
  "1715385398074126238565591171026658556686768187039560310624931945271591492455329305456544"\
  "4011274801297099995419319894090804165633245247571478690147267801593552386115501348035264"\
  "9347201937902681071074917033322268447533357208324319360923828934583680601060115061698097"\
  "5307834227731832924790498252473077637592724787465608477820373446969953364701797267771758"\
  "5125660551199131504891101451037862738167250955837389733598993664809941164205702637090279"\
  "2427675445652290875386825064197182655334472656"

// Whether a number is beyond a double's range is decided from the text, the same way whatever
// the C library: an infinity from digits is an overflow; a nonzero number below the smallest
// normal double that is not exactly a double is refused where, rounded to 53 bits with no
// lower bound on the exponent, it would still be below it. Zero stays a zero wait.
void range_of_a_double() {
  const row rows[] = {
      // Overflows, in decimal and in hexadecimal: the largest double is 0x1.fffffffffffffp1023,
      // and the number halfway from it to 2^1024 rounds up to 2^1024, beyond the range.
      {"1e309", invalid},
      {"0x1p1024", invalid},
      {"0x1.fffffffffffff8p1023", invalid},
      {"0x1.fffffffffffff7ffp1023", DBL_MAX},
      {"1.7976931348623157e308", DBL_MAX},
      {"-0x1p1024", invalid},
      // Below the smallest normal double: exact ones are waits, inexact ones are refused.
      {"0x0.8p-1022", DBL_MIN / 2},
      {"0x1p-1074", DBL_TRUE_MIN},
      {"0x3p-1074s", 3 * DBL_TRUE_MIN},
      {"0x1.8p-1074", invalid},
      {"0x1.4p-1074", invalid},
      {"4.9406564584124654e-324", invalid},
      {"4.9e-324", invalid},
      {"3e-324", invalid},
      {"2.5e-324", invalid},
      {SMALLEST_SUBNORMAL_BUT_25 "25e-324", DBL_TRUE_MIN},  // exactly 2^-1074
      {SMALLEST_SUBNORMAL_BUT_25 "2e-324", invalid},        // a little below it
      {SMALLEST_SUBNORMAL_BUT_25 "250000e-324", DBL_TRUE_MIN},
      {SMALLEST_SUBNORMAL_BUT_25 "250001e-324", invalid},
      // More bits than a double holds, the ones below 2^-1074 not all zero.
      {"0x0.fffffffffffff4p-1022", invalid},
      {"0x418050848a821c4p-1102", invalid},
      {"0x0.fffffffffffff0000p-1022", DBL_MIN - DBL_TRUE_MIN},
      // Next to the smallest normal double, 2^-1022: halfway between it and the largest 53-bit
      // number below it, 2^-1022 - 2^-1076, rounds to it; anything below that is refused.
      {"0x0.fffffffffffffcp-1022", DBL_MIN},
      {"0x0.fffffffffffffbffp-1022", invalid},
      {"2.2250738585072013e-308", DBL_MIN},  // 2^-1022 - 8.3e-325
      {"2.2250738585072012e-308", invalid},  // 2^-1022 - 1.8e-324
      {"2.2250738585072014e-308", DBL_MIN},  // just above it
      {"2.2250738585072011e-308", invalid},
      {"2.225073858507201e-308", invalid},
      // Underflows to zero: a zero wait.
      {"2.4703282292062327e-324", 0},  // just below 2^-1075, half the smallest subnormal
      {"0x1p-1075", 0},  // halfway, rounds to the even zero
      {"0x1.0000000001p-1075", invalid},  // just above halfway: 2^-1074, inexact
      {"1e-99999999999999999999", 0},
      {"0x1p-99999999999999999999", 0},
      {"1e99999999999999999999", invalid},
  };
  check_rows(rows, sizeof rows / sizeof rows[0]);
}

}  // namespace

int main() {
  const plain_case cases[] = {
      {"Operand.NumberThenAtMostOneSuffix", number_then_at_most_one_suffix},
      {"Operand.RangeOfADouble", range_of_a_double},
  };
  return plain_run_cases(cases, sizeof cases / sizeof cases[0]);
}
