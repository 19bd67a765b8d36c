// halto benchmark - the least a wait command does with the operand 0: the empty program plus the
// zero-length wait that halto makes too.
#include <time.h>

int main(void) {
  struct timespec none = {0, 0};
  return clock_nanosleep(CLOCK_REALTIME, 0, &none, NULL);
}
