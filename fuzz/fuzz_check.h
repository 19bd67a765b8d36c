// halto fuzz targets - the oracle's assertion: a failed check is a finding.
#ifndef HALTO_FUZZ_FUZZ_CHECK_H
#define HALTO_FUZZ_FUZZ_CHECK_H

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

#endif  // HALTO_FUZZ_FUZZ_CHECK_H
