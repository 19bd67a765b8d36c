// halto tests - nanosleep replaced by a recorder in a test build of the command, for waits
// far too long to take place.
//
// Each call appends "SECONDS NANOSECONDS\n" to the file named by HALTO_PROBE_LOG and returns
// at once as if the wait had completed; the fourth call ends the process with status 99, so an
// endless wait shows its first pieces. With HALTO_PROBE_ERRNO set, every call fails with that
// error number instead.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int calls_before_end = 4;
constexpr int end_status = 99;
int calls_made = 0;

}  // namespace

extern "C" int nanosleep(const struct timespec *request, struct timespec *) {
  const char *log_name = getenv("HALTO_PROBE_LOG");
  if (log_name == nullptr) _exit(98);
  int log = open(log_name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (log < 0) _exit(98);
  dprintf(log, "%lld %ld\n", static_cast<long long>(request->tv_sec), request->tv_nsec);
  close(log);
  if (const char *error_number = getenv("HALTO_PROBE_ERRNO")) {
    errno = atoi(error_number);
    return -1;
  }
  if (++calls_made == calls_before_end) _exit(end_status);
  return 0;
}
