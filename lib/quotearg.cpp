// halto - quoting of arbitrary bytes (placeholder until the engine lands).
#include "quotearg.h"

#include <string.h>

char *quote(const char *input) {
  static char buffer[256];
  size_t n = strnlen(input, sizeof buffer - 3);
  buffer[0] = '\'';
  memcpy(buffer + 1, input, n);
  buffer[n + 1] = '\'';
  buffer[n + 2] = '\0';
  return buffer;
}
