// halto - a number of seconds as a time value.
#ifndef HALTO_DTOTIMESPEC_H
#define HALTO_DTOTIMESPEC_H

#include <time.h>

/// Converts `seconds` to a normalised timespec, any fraction of a nanosecond rounded up.
/// Saturates at the limits of time_t; NaN gives the minimum. Cannot fail.
struct timespec dtotimespec(double seconds);

#endif  // HALTO_DTOTIMESPEC_H
