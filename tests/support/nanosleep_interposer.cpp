// halto tests - nanosleep replaced at link time by a recorder, and a real interrupting signal.
#include "nanosleep_interposer.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

std::vector<nanosleep_call> calls;
int real_call_index = -1;
int end_after_calls = 0;

// The wait of the C library's nanosleep, which is this clock's: a call of another name, so
// that nothing here depends on the name nanosleep has in the C library (one of two where
// time_t can be 32 or 64 bits wide).
int real_nanosleep(const struct timespec *request, struct timespec *left_over) {
  int error = clock_nanosleep(CLOCK_REALTIME, 0, request, left_over);
  if (error == 0) return 0;
  errno = error;
  return -1;
}

volatile sig_atomic_t alarms_delivered = 0;
struct sigaction previous_action;

void count_alarm(int) { alarms_delivered = alarms_delivered + 1; }

void arm_timer(long first_ms, long every_ms) {
  struct itimerval timer = {};
  timer.it_value.tv_sec = first_ms / 1000;
  timer.it_value.tv_usec = first_ms % 1000 * 1000;
  timer.it_interval.tv_sec = every_ms / 1000;
  timer.it_interval.tv_usec = every_ms % 1000 * 1000;
  if (setitimer(ITIMER_REAL, &timer, nullptr) != 0) abort();
}

}  // namespace

// Defined under the C library's declaration, this takes the name that the product's calls are
// linked to in each configuration (__nanosleep64 where time_t is made 64 bits wide on a 32-bit
// machine).
extern "C" int nanosleep(const struct timespec *request, struct timespec *left_over) {
  int index = static_cast<int>(calls.size());
  nanosleep_call call = {*request, 0, 0, {-1, -1}};
  if (request->tv_sec < 1 || index == real_call_index) {
    call.result = real_nanosleep(request, left_over);
    if (call.result != 0) {
      call.error = errno;
      if (left_over != nullptr) call.left_over = *left_over;
    }
  }
  calls.push_back(call);
  if (end_after_calls != 0 && static_cast<int>(calls.size()) == end_after_calls) {
    for (const nanosleep_call &c : calls)
      fprintf(stderr, "%lld %ld\n", static_cast<long long>(c.request.tv_sec), c.request.tv_nsec);
    fflush(stderr);
    _exit(0);
  }
  if (call.result != 0) errno = call.error;
  return call.result;
}

const std::vector<nanosleep_call> &nanosleep_calls() { return calls; }

void reset_nanosleep(int real_call, int end_after) {
  calls.clear();
  real_call_index = real_call;
  end_after_calls = end_after;
}

interrupting_alarm::interrupting_alarm(long first_ms, long every_ms) {
  alarms_delivered = 0;
  struct sigaction action = {};
  action.sa_handler = count_alarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the interrupted call fails with EINTR
  if (sigaction(SIGALRM, &action, &previous_action) != 0) abort();
  arm_timer(first_ms, every_ms);
}

interrupting_alarm::~interrupting_alarm() {
  arm_timer(0, 0);
  // A signal of the timer may still be pending after it is disarmed (valgrind delivers signals
  // late, and so does a loaded machine): ignoring SIGALRM discards it before the previous
  // action, the default one that ends the process, comes back.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGALRM, &ignore, nullptr);
  sigaction(SIGALRM, &previous_action, nullptr);
}

int interrupting_alarm::deliveries() const { return alarms_delivered; }
