// halto tests - nanosleep replaced at link time by a recorder, and a real interrupting signal.
#ifndef HALTO_TESTS_NANOSLEEP_INTERPOSER_H
#define HALTO_TESTS_NANOSLEEP_INTERPOSER_H

#include <time.h>

#include <vector>

struct nanosleep_call {
  struct timespec request;
  int result;
  int error;                  // errno after a failed call
  struct timespec left_over;  // what the call stored there, when it was given one
};

/// Every nanosleep call since the last reset, in order.
const std::vector<nanosleep_call> &nanosleep_calls();

/// Forgets the calls made so far. From then on a request of one second or more returns 0 at
/// once, as if waited; shorter ones (negative ones too) go to the real nanosleep, and so does
/// the call numbered `real_call` (from 0) whatever its length. When `end_after` is nonzero,
/// that many calls end the process with status 0 after writing each request on standard
/// error as "SECONDS NANOSECONDS\n".
void reset_nanosleep(int real_call = -1, int end_after = 0);

/// While it lives, SIGALRM has a handler installed without SA_RESTART, so an interrupted
/// nanosleep fails with EINTR; the timer fires after `first_ms` and, if `every_ms` is
/// nonzero, again at that interval.
class interrupting_alarm {
 public:
  explicit interrupting_alarm(long first_ms, long every_ms = 0);
  ~interrupting_alarm();
  interrupting_alarm(const interrupting_alarm &) = delete;
  interrupting_alarm &operator=(const interrupting_alarm &) = delete;
  /// Signals delivered so far.
  int deliveries() const;
};

#endif  // HALTO_TESTS_NANOSLEEP_INTERPOSER_H
