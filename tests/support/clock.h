// halto tests - the monotonic clock, for the tests that time what they start.
#ifndef HALTO_TESTS_CLOCK_H
#define HALTO_TESTS_CLOCK_H

/// Seconds on CLOCK_MONOTONIC, from an unspecified start: only differences mean anything.
double monotonic_seconds();

#endif  // HALTO_TESTS_CLOCK_H
