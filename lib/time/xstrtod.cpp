// halto - a yes-or-no answer on a strtod-shaped conversion.
#include "xstrtod.h"

#include <errno.h>

bool xstrtod(const char *text, const char **end_out, double *value_out,
             double (*converter)(const char *, char **)) {
  errno = 0;
  char *end;
  double value = converter(text, &end);
  bool ok;
  if (end == text)
    ok = false;
  else if (end_out == nullptr && *end != '\0')
    ok = false;
  else if (value != 0 && errno == ERANGE)  // NaN is not equal to zero
    ok = false;
  else
    ok = true;
  if (end_out != nullptr) *end_out = end;
  *value_out = value;
  return ok;
}
