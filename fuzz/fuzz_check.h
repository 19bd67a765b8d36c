// halto fuzz targets - what they share: the oracle's assertion, and locales kept for good.
#ifndef HALTO_FUZZ_FUZZ_CHECK_H
#define HALTO_FUZZ_FUZZ_CHECK_H

#include <locale.h>
#include <sanitizer/lsan_interface.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

// What is being checked, for the report of a failed check; a target sets it where it helps.
inline std::string fuzz_context;

// Reports the failed condition and the context, and aborts, which libFuzzer records as a
// crash with its input.
#define CHECK(condition)                                                                    \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      fprintf(stderr, "%s:%d: check failed: %s\n%s\n", __FILE__, __LINE__, #condition,     \
              fuzz_context.c_str());                                                        \
      abort();                                                                              \
    }                                                                                       \
  } while (0)

// newlocale, whose few bytes that the C library loses track of are no leak: a locale loaded
// for a fuzz target lives as long as the process anyway.
inline locale_t newlocale_kept(int mask, const char *name, locale_t base) {
  __lsan_disable();
  locale_t handle = newlocale(mask, name, base);
  __lsan_enable();
  return handle;
}

#endif  // HALTO_FUZZ_FUZZ_CHECK_H
