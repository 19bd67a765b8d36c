// halto tests - xnanosleep: the converted wait, restarts after an interruption, failures.
#include "xnanosleep.h"

#include <errno.h>
#include <math.h>

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "clock.h"
#include "nanosleep_interposer.h"

namespace {

std::string requests() {
  std::string text;
  for (const nanosleep_call &call : nanosleep_calls())
    text += std::to_string(call.request.tv_sec) + " " + std::to_string(call.request.tv_nsec) + "\n";
  return text;
}

TEST(Xnanosleep, WaitsTheConvertedTimeInOneCall) {
  struct row {
    double seconds;
    const char *requests;
  };
  const row rows[] = {
      {0, "0 0\n"},
      {-0.0, "0 0\n"},
      {0.05, "0 50000000\n"},
      {1.5, "1 500000000\n"},
      {2073600, "2073600 0\n"},
      {2073601.25, "2073600 250000000\n1 0\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.seconds);
    reset_nanosleep();
    EXPECT_EQ(xnanosleep(r.seconds), 0);
    EXPECT_EQ(requests(), r.requests);
  }
}

TEST(Xnanosleep, ReallyWaits) {
  reset_nanosleep();
  double start = monotonic_seconds();
  EXPECT_EQ(xnanosleep(0.1), 0);
  EXPECT_GE(monotonic_seconds() - start, 0.1);
}

// A real SIGALRM, whose handler returns, interrupts the real nanosleep; the whole wait is
// then taken again from its start, so the total is the time before the signal plus all of it.
TEST(Xnanosleep, RestartsTheWholeWaitAfterAnInterruption) {
  reset_nanosleep();
  double start = monotonic_seconds();
  int result;
  {
    interrupting_alarm alarm(50);
    result = xnanosleep(0.2);
    EXPECT_EQ(alarm.deliveries(), 1);
  }
  double elapsed = monotonic_seconds() - start;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(requests(), "0 200000000\n0 200000000\n");
  ASSERT_EQ(nanosleep_calls().size(), 2u);
  EXPECT_EQ(nanosleep_calls()[0].error, EINTR);
  EXPECT_EQ(nanosleep_calls()[1].result, 0);
  EXPECT_GE(elapsed, 0.25);
  EXPECT_LT(elapsed, 0.6);
}

TEST(Xnanosleep, RestartsALongWaitFromItsFirstPiece) {
  reset_nanosleep(1);  // the 1-second second piece is really waited, and interrupted
  int result;
  {
    interrupting_alarm alarm(50);
    result = xnanosleep(2073601);
    EXPECT_EQ(alarm.deliveries(), 1);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(requests(), "2073600 0\n1 0\n2073600 0\n1 0\n");
  EXPECT_EQ(nanosleep_calls()[1].error, EINTR);
}

TEST(Xnanosleep, OtherFailuresAreReturnedWithTheirErrno) {
  struct row {
    double seconds;
    std::string requests;
  };
  const std::string smallest = std::to_string(std::numeric_limits<time_t>::min()) + " 0\n";
  const row rows[] = {
      {-1, "-1 0\n"},
      {-0.5, "-1 500000000\n"},
      {-INFINITY, smallest},
      {NAN, smallest},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.seconds);
    reset_nanosleep();
    errno = 0;
    EXPECT_EQ(xnanosleep(r.seconds), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(requests(), r.requests);  // one call: no restart
  }
}

TEST(Xnanosleep, AnInfiniteWaitGoesOnInPiecesOf24Days) {
  for (double seconds : {static_cast<double>(INFINITY), 9223372036854775808.0, 1e300}) {
    SCOPED_TRACE(seconds);
    reset_nanosleep(-1, 3);
    EXPECT_EXIT(xnanosleep(seconds), testing::ExitedWithCode(0),
                "^2073600 999999999\n2073600 0\n2073600 0\n$");
  }
}

}  // namespace
