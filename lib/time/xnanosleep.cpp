// halto - wait a number of seconds, through interruptions.
#include "xnanosleep.h"

#include <errno.h>

#include "dtotimespec.h"
#include "rpl_nanosleep.h"

int xnanosleep(double seconds) {
  struct timespec wait = dtotimespec(seconds);
  for (;;) {
    errno = 0;
    if (rpl_nanosleep(&wait, nullptr) == 0) return 0;
    if (errno != 0 && errno != EINTR) return -1;
  }
}
