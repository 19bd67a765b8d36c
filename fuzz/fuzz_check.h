// halto fuzz targets - the oracle's assertion: a failed check is a finding.
#ifndef HALTO_FUZZ_FUZZ_CHECK_H
#define HALTO_FUZZ_FUZZ_CHECK_H

#include <stdio.h>
#include <stdlib.h>

// Reports the failed condition and aborts, which libFuzzer records as a crash with its input.
#define CHECK(condition)                                                                    \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);        \
      abort();                                                                              \
    }                                                                                       \
  } while (0)

#endif  // HALTO_FUZZ_FUZZ_CHECK_H
