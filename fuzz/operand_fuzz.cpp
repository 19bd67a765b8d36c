// halto fuzzing - operands: xstrtod with c_strtod, the suffix rule, and dtotimespec.
//
// The input up to its first NUL is one operand, read while the process's own locale writes
// numbers with a decimal comma. Its conversion must agree with strtod_l in the C locale, the
// command's judgement of it must follow the suffix table, and the time value of what it gives
// (and of the input's first eight bytes taken as a double) must be normalised, saturated at the
// limits, within a nanosecond of the exact ceiling and monotone in its input.
#include <ctype.h>
#include <errno.h>
#include <float.h>
#include <locale.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "c_strtod.h"
#include "dtotimespec.h"
#include "operand.h"
#include "xstrtod.h"
#include "fuzz_check.h"

namespace {

locale_t c_locale;

bool same_double(double a, double b) {
  return memcmp(&a, &b, sizeof a) == 0 || (isnan(a) && isnan(b));
}

// Whether the hexadecimal number at the start of `text` (after its spaces, sign and 0x) is a
// whole number of DBL_TRUE_MIN, 2^-(DBL_MANT_DIG - DBL_MIN_EXP): the trailing zero bits of its
// digits, less four for each digit after the point, plus its binary exponent, reach that power.
// Worked out from the digits, since some strtod implementations drop a long mantissa's last bits.
bool hexadecimal_is_exact(const char *p) {
  int fraction_digits = 0, zero_bits = 0;
  bool after_point = false, nonzero = false;
  for (; isxdigit(static_cast<unsigned char>(*p)) || (*p == '.' && !after_point); ++p) {
    if (*p == '.') {
      after_point = true;
      continue;
    }
    if (after_point) ++fraction_digits;
    int digit = isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : (*p | 0x20) - 'a' + 10;
    if (digit == 0) {
      zero_bits += 4;
    } else {
      zero_bits = __builtin_ctz(static_cast<unsigned>(digit));
      nonzero = true;
    }
  }
  if (!nonzero) return true;
  long exponent = 0;
  if (*p == 'p' || *p == 'P') {
    bool negative = p[1] == '-';
    const char *q = p + 1 + (p[1] == '-' || p[1] == '+');
    for (; isdigit(static_cast<unsigned char>(*q)); ++q)
      if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
    if (negative) exponent = -exponent;
  }
  return zero_bits - 4L * fraction_digits + exponent >= -(DBL_MANT_DIG - DBL_MIN_EXP);
}

// The digits of a hexadecimal number at the start of `text`, or null.
const char *hexadecimal_digits(const char *text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  if (*text == '+' || *text == '-') ++text;
  return text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? text + 2 : nullptr;
}

void check_conversion(const char *text) {
  const char *end;
  double value;
  errno = EDOM;
  bool answer = xstrtod(text, &end, &value, c_strtod);
  int error = errno;

  char *expected_end;
  errno = 0;
  double expected = strtod_l(text, &expected_end, c_locale);
  // glibc's strtod_l is the judge of a range error, but for a NaN, whose payload in parentheses
  // it reads as a number that may overflow (no range error of the NaN), and for a hexadecimal
  // number below the smallest normal double that no double holds: for some of those (long
  // mantissas) it sets no ERANGE.
  bool range_error = errno == ERANGE && !isnan(expected);
  const char *digits = hexadecimal_digits(text);
  if (expected != 0 && fabs(expected) < DBL_MIN && digits != nullptr && !hexadecimal_is_exact(digits))
    range_error = true;
  CHECK(end == expected_end);
  CHECK(same_double(value, expected));
  CHECK(error == (range_error ? ERANGE : 0));  // xstrtod clears errno first
  CHECK(answer == (end != text && !(expected != 0 && range_error)));

  double whole_value;
  bool whole_answer = xstrtod(text, nullptr, &whole_value, c_strtod);
  CHECK(same_double(whole_value, expected));
  CHECK(whole_answer == (answer && *end == '\0'));

  // The suffix table: none or s, m, h, d, one byte at most.
  double multiplier = 0;
  if (*end == '\0') {
    multiplier = 1;
  } else if (end[1] == '\0') {
    const char *units = "smhd";
    const double seconds_per[] = {1, 60, 3600, 86400};
    if (const char *unit = strchr(units, *end)) multiplier = seconds_per[unit - units];
  }
  bool valid = answer && value >= 0 && multiplier != 0;
  double seconds = -1;
  CHECK(interval_seconds(text, &seconds) == valid);
  if (valid) CHECK(same_double(seconds, value * multiplier));
}

constexpr double two_to_63 = 9223372036854775808.0;
constexpr int64_t ns_per_s = 1000000000;

__int128 nanoseconds_of(const struct timespec &t) {
  return static_cast<__int128>(t.tv_sec) * ns_per_s + t.tv_nsec;
}

// The ceiling of d * 1e9, exactly; d finite and inside the range of time_t.
__int128 exact_ceiling_ns(double d) {
  int exponent;
  double fraction = frexp(d, &exponent);
  int64_t mantissa = static_cast<int64_t>(ldexp(fraction, 53));  // exact: 53 bits
  int shift = exponent - 53;                                     // d = mantissa * 2^shift
  __int128 scaled = static_cast<__int128>(mantissa) * ns_per_s;
  if (shift >= 0) return scaled << shift;
  int k = -shift;
  if (k >= 120) return scaled > 0 ? 1 : 0;  // |scaled| < 2^83: a positive fraction or a nonpositive
  __int128 floor = scaled >> k;             // arithmetic: rounds toward minus infinity
  return floor + ((scaled - (floor << k)) != 0 ? 1 : 0);
}

// Whether (d - trunc(d)) * 1e9 needs no rounding: its odd part fits in a double's 53 bits.
bool scaled_fraction_is_exact(double d) {
  double fraction = d - trunc(d);  // exact
  if (fraction == 0) return true;
  int exponent;
  int64_t mantissa = static_cast<int64_t>(ldexp(frexp(fraction, &exponent), 53));
  __int128 product = static_cast<__int128>(mantissa < 0 ? -mantissa : mantissa) * ns_per_s;
  while ((product & 1) == 0) product >>= 1;
  return product < (static_cast<__int128>(1) << 53);
}

void check_time_value(double d) {
  struct timespec t = dtotimespec(d);
  CHECK(t.tv_nsec >= 0 && t.tv_nsec < ns_per_s);
  if (!(d > -two_to_63)) {
    CHECK(t.tv_sec == INT64_MIN && t.tv_nsec == 0);
    return;
  }
  if (!(d < two_to_63)) {
    CHECK(t.tv_sec == INT64_MAX && t.tv_nsec == ns_per_s - 1);
    return;
  }
  // The fraction is scaled in double arithmetic before its ceiling is taken: a nanosecond off
  // at most, and not at all where the scaled fraction is a double itself.
  __int128 difference = nanoseconds_of(t) - exact_ceiling_ns(d);
  CHECK(difference >= -1 && difference <= 1);
  if (scaled_fraction_is_exact(d)) CHECK(difference == 0);
}

bool not_after(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

void check_monotone(double a, double b) {
  if (isnan(a) || isnan(b)) return;
  if (a > b) {
    double swap = a;
    a = b;
    b = swap;
  }
  CHECK(not_after(dtotimespec(a), dtotimespec(b)));
}

void check_time_values(double d) {
  check_time_value(d);
  double above = nextafter(d, INFINITY), below = nextafter(d, -INFINITY);
  check_time_value(above);
  check_time_value(below);
  check_monotone(below, d);
  check_monotone(d, above);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("LOCPATH", HALTO_TEST_LOCALES, 1);
  // A locale that writes 1,5: the conversion must not follow it.
  if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    fprintf(stderr, "no locale de_DE.UTF-8 under %s\n", HALTO_TEST_LOCALES);
    abort();
  }
  c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  if (c_locale == nullptr) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  check_conversion(text.c_str());

  double value;
  xstrtod(text.c_str(), nullptr, &value, c_strtod);
  check_time_values(value);
  if (size >= 2 * sizeof(double)) {
    double raw[2];
    memcpy(raw, data, sizeof raw);
    check_time_values(raw[0]);
    check_monotone(raw[0], raw[1]);
    check_monotone(raw[0], value);
  }
  return 0;
}
