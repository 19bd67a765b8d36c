// halto - wait a number of seconds, through interruptions.
#ifndef HALTO_XNANOSLEEP_H
#define HALTO_XNANOSLEEP_H

/// Waits `seconds` (saturated to the longest time value), restarting the whole wait after
/// an interruption. Returns 0 when done, or -1 with errno from the failing nanosleep.
int xnanosleep(double seconds);

#endif  // HALTO_XNANOSLEEP_H
