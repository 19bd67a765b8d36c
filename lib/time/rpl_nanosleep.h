// halto - nanosleep for waits of any length.
#ifndef HALTO_RPL_NANOSLEEP_H
#define HALTO_RPL_NANOSLEEP_H

#include <time.h>

/// nanosleep's contract, with a long wait split into pieces of at most 24 days (the
/// nanoseconds go with the first piece). Refuses tv_nsec outside 0..999999999 with EINVAL.
/// On failure `left_over`, if not null, holds the unwaited rest, later pieces included.
int rpl_nanosleep(const struct timespec *request, struct timespec *left_over);

#endif  // HALTO_RPL_NANOSLEEP_H
