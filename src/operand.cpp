// halto - operands, NUMBER[SUFFIX], read as numbers of seconds.
#include "operand.h"

#include "c_strtod.h"
#include "double_arithmetic.h"
#include "xstrtod.h"

namespace {

struct suffix_multiplier {
  char suffix;
  double multiplier;
};

constexpr suffix_multiplier suffix_table[] = {
    {'s', 1},
    {'m', 60},
    {'h', 60 * 60},
    {'d', 60 * 60 * 24},
};

// Seconds per unit of the one suffix byte at `rest`; 0 for no valid suffix.
double suffix_seconds(const char *rest) {
  if (rest[0] == '\0') return 1;
  if (rest[1] != '\0') return 0;
  for (const suffix_multiplier &row : suffix_table)
    if (row.suffix == rest[0]) return row.multiplier;
  return 0;
}

}  // namespace

bool interval_seconds(const char *operand, double *seconds) {
  const char *rest;
  double value;
  if (!xstrtod(operand, &rest, &value, c_strtod)) return false;
  if (!(value >= 0)) return false;  // negative or NaN
  double multiplier = suffix_seconds(rest);
  if (multiplier == 0) return false;
  *seconds = double_product(value, multiplier);  // a double before it joins the sum
  return true;
}
