// halto - number conversion by the rules of the C locale, whatever the process's locale.
#include "c_strtod.h"

#include <errno.h>
#include <float.h>
#include <limits.h>
#include <locale.h>
#include <math.h>  // HUGE_VAL
#include <stddef.h>
#include <stdlib.h>

// Created on first use and kept for the life of the process.
static locale_t c_locale_handle = nullptr;

namespace {

static_assert(FLT_RADIX == 2, "doubles in binary");

// A number below the smallest normal double is measured in units of 2^-quarter_exponent, a
// quarter of the smallest subnormal double: the smallest normal double is then
// 2^(DBL_MANT_DIG + 1) units, and the whole units of any number up to it fit in an unsigned
// long long, as do the shifts below.
constexpr int quarter_exponent = DBL_MANT_DIG - DBL_MIN_EXP + 2;
constexpr unsigned long long smallest_normal_units = 1ULL << (DBL_MANT_DIG + 1);
constexpr int units_bits = static_cast<int>(sizeof(unsigned long long) * CHAR_BIT);
static_assert(DBL_MANT_DIG + 2 < units_bits, "the units of a tiny number fit");

// An exponent is read up to this magnitude: beyond it, every text that fits in memory is zero
// or infinity, and the positions computed from it stay far from long long's limits.
constexpr long long exponent_cap = LLONG_MAX / 4;

// The magnitude of the number a text spells, times 2^quarter_exponent: its whole part, whether
// a fraction is left, and whether the whole part is too large for the measure (a number that
// is not below the smallest normal double).
struct scaled_number {
  unsigned long long whole = 0;
  bool fraction = false;
  bool too_large = false;
};

bool is_c_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The exponent after the marker at `p` (e or p), up to `end`; 0 without one. Capped.
long long exponent_of(const char *p, const char *end) {
  if (p == end) return 0;
  ++p;  // the marker
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long exponent = 0;
  for (; p != end; ++p)
    if (exponent < exponent_cap / 10) exponent = exponent * 10 + (*p - '0');
  return negative ? -exponent : exponent;
}

// The digits of a mantissa, from `p` to the first byte that is neither a digit of `base` nor
// the point, and how many of them stand before the point.
struct mantissa {
  const char *end;
  ptrdiff_t whole_digits;
};

mantissa mantissa_of(const char *p, const char *end, int base) {
  const char *start = p;
  ptrdiff_t whole_digits = -1;
  for (; p != end; ++p) {
    if (*p == '.') {
      whole_digits = p - start;
      continue;
    }
    int d = digit_value(*p);
    if (d < 0 || d >= base) break;
  }
  if (whole_digits < 0) whole_digits = p - start;
  return {p, whole_digits};
}

// A hexadecimal number, its digits from `p`: each digit's bits land at their own places.
scaled_number scaled_hexadecimal(const char *p, const char *end) {
  mantissa m = mantissa_of(p, end, 16);
  long long binary_exponent = exponent_of(m.end, end) + quarter_exponent;
  scaled_number n;
  ptrdiff_t index = 0;  // of the digit, the point not counted
  for (; p != m.end; ++p) {
    if (*p == '.') continue;
    unsigned d = static_cast<unsigned>(digit_value(*p));
    long long lowest_bit =
        4 * (static_cast<long long>(m.whole_digits) - 1 - index) + binary_exponent;
    ++index;
    if (d == 0) continue;
    if (lowest_bit >= units_bits - 4) {
      n.too_large = true;
    } else if (lowest_bit >= 0) {
      n.whole |= static_cast<unsigned long long>(d) << lowest_bit;
    } else if (lowest_bit > -4) {
      n.whole |= d >> -lowest_bit;
      n.fraction |= (d & ((1u << -lowest_bit) - 1)) != 0;
    } else {
      n.fraction = true;
    }
  }
  return n;
}

// A decimal number, its digits from `p`: its first quarter_exponent decimal places doubled
// quarter_exponent times. The places beyond those cannot change the whole part (after the
// doublings, all of them together are worth less than the smallest fraction the kept places
// can leave), only whether a fraction is left.
scaled_number scaled_decimal(const char *p, const char *end) {
  mantissa m = mantissa_of(p, end, 10);
  long long decimal_exponent = exponent_of(m.end, end);
  scaled_number n;
  unsigned char places[quarter_exponent] = {};  // places[k]: the digit of 10^-(k + 1)
  ptrdiff_t index = 0;
  for (; p != m.end; ++p) {
    if (*p == '.') continue;
    int d = *p - '0';
    long long place = static_cast<long long>(index) + 1 - m.whole_digits - decimal_exponent;
    ++index;
    if (d == 0) continue;
    if (place <= 0)
      n.too_large = true;
    else if (place > quarter_exponent)
      n.fraction = true;
    else
      places[place - 1] = static_cast<unsigned char>(d);
  }
  // Doubled in steps of up to 28 bits: a place times 2^28 plus the carry fits in 32 bits.
  constexpr int step_bits = 28;
  for (int done = 0; done < quarter_exponent && !n.too_large;) {
    int bits = quarter_exponent - done < step_bits ? quarter_exponent - done : step_bits;
    unsigned long long carry = 0;
    for (int k = quarter_exponent; k-- > 0;) {
      unsigned long long v = (static_cast<unsigned long long>(places[k]) << bits) + carry;
      places[k] = static_cast<unsigned char>(v % 10);
      carry = v / 10;
    }
    if (n.whole >> (units_bits - 1 - bits) != 0) n.too_large = true;
    n.whole = (n.whole << bits) + carry;
    done += bits;
  }
  for (unsigned char d : places) n.fraction |= d != 0;
  return n;
}

// Whether the number of `text`, which the C library read up to `end` as `value`, is out of a
// double's range. The C libraries do not agree on it, so it is decided here from the text:
// - an infinity that the text does not spell (as inf or infinity) is an overflow;
// - a nonzero value at or below the smallest normal double is an underflow when the number is
//   not exactly a double (a multiple of the smallest subnormal) and, rounded to DBL_MANT_DIG
//   bits with no lower bound on the exponent, would still be below the smallest normal double.
//   Those are IEEE 754's underflow, with tininess detected after rounding.
// A value of zero is never out of range here: what the C library said of it stays.
bool out_of_range(const char *text, const char *end, double value) {
  const char *p = text;
  while (is_c_space(*p)) ++p;
  if (*p == '+' || *p == '-') ++p;
  if (value == HUGE_VAL || value == -HUGE_VAL) return *p != 'i' && *p != 'I';
  if (value == 0 || !(value >= -DBL_MIN && value <= DBL_MIN)) return false;  // NaN too
  bool hexadecimal = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  scaled_number n = hexadecimal ? scaled_hexadecimal(p + 2, end) : scaled_decimal(p, end);
  if (n.too_large) return false;
  bool exact = !n.fraction && n.whole % 4 == 0;
  // Halfway between the smallest normal double and the double of DBL_MANT_DIG bits below it,
  // a tie that rounds to the even one: the smallest normal double.
  bool tiny = n.whole < smallest_normal_units - 1;
  return !exact && tiny;
}

}  // namespace

double c_strtod(const char *text, char **end_out) {
  if (c_locale_handle == nullptr) c_locale_handle = newlocale(LC_ALL_MASK, "C", nullptr);
  if (c_locale_handle == nullptr) {
    if (end_out != nullptr) *end_out = const_cast<char *>(text);
    return 0.0;
  }
  const int errno_before = errno;
  char *end;
  double value = strtod_l(text, &end, c_locale_handle);
  if (end_out != nullptr) *end_out = end;
  if (value != 0) {
    if (out_of_range(text, end, value))
      errno = ERANGE;
    else if (errno == ERANGE)
      errno = errno_before;
  }
  return value;
}
