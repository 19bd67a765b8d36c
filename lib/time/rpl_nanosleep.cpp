// halto - nanosleep for waits of any length.
#include "rpl_nanosleep.h"

#include <errno.h>

// Some kernels refuse longer single waits.
static constexpr time_t longest_wait = 24 * 24 * 60 * 60;

int rpl_nanosleep(const struct timespec *request, struct timespec *left_over) {
  // As an unsigned value a negative tv_nsec is huge, so one comparison refuses both ends.
  if (static_cast<unsigned long>(request->tv_nsec) > 999999999UL) {
    errno = EINVAL;
    return -1;
  }
  time_t remaining = request->tv_sec;
  struct timespec piece = {0, request->tv_nsec};
  // A wait of 60 days runs as pieces of 24, 24 and 12 days; one of exactly 24 skips the loop.
  while (remaining > longest_wait) {
    piece.tv_sec = longest_wait;
    remaining -= longest_wait;
    int result = nanosleep(&piece, left_over);
    if (result != 0) {
      // `remaining` no longer counts the interrupted piece, whose rest is already in left_over.
      if (left_over != nullptr) left_over->tv_sec += remaining;
      return result;
    }
    piece.tv_nsec = 0;
  }
  piece.tv_sec = remaining;
  return nanosleep(&piece, left_over);
}
