// halto tests - rpl_nanosleep: validation, 24-day pieces and the unwaited rest.
#include "rpl_nanosleep.h"

#include <errno.h>
#include <stdint.h>

#include <limits>

#include <gtest/gtest.h>

#include "nanosleep_interposer.h"

namespace {

using nsec_t = decltype(timespec::tv_nsec);
constexpr nsec_t nsec_min = std::numeric_limits<nsec_t>::min();
constexpr nsec_t nsec_max = std::numeric_limits<nsec_t>::max();
constexpr time_t time_max = std::numeric_limits<time_t>::max();

constexpr time_t day = 86400;
// 24 days are 2073600 seconds, the number that the endless-wait test spells out in its expected
// output, so the two must change together.
constexpr time_t longest_piece = 24 * day;

struct piece {
  time_t seconds;
  long nanoseconds;
};

// Reduces the recorded calls to the times they asked for, in call order, so that a whole split can
// be compared with one expected vector.
std::vector<piece> requested_pieces() {
  std::vector<piece> pieces;
  for (const nanosleep_call &call : nanosleep_calls())
    pieces.push_back({call.request.tv_sec, call.request.tv_nsec});
  return pieces;
}

// Comparing two vectors of pieces needs this operator. It stands in the same namespace as piece,
// where argument-dependent lookup finds it.
bool operator==(const piece &a, const piece &b) {
  return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

// GoogleTest finds this by argument-dependent lookup and prints a failed split as readable pairs
// instead of raw bytes.
void PrintTo(const piece &p, std::ostream *os) { *os << "{" << p.seconds << ", " << p.nanoseconds << "}"; }

TEST(RplNanosleep, RefusesNanosecondsOutOfRangeWithoutWaiting) {
  // The valid range is 0 to 999999999, so -1 and 1000000000 are its nearest neighbours outside,
  // and the type's two limits are the farthest. The empty call record shows that the refusal comes
  // before any wait.
  for (nsec_t tv_nsec : {nsec_t{-1}, nsec_t{1000000000}, nsec_min, nsec_max}) {
    SCOPED_TRACE(tv_nsec);
    reset_nanosleep();
    struct timespec request = {0, tv_nsec};
    errno = 0;
    EXPECT_EQ(rpl_nanosleep(&request, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(nanosleep_calls().empty());
  }
}

TEST(RplNanosleep, SplitsLongWaitsIntoPiecesOf24Days) {
  struct row {
    struct timespec request;
    std::vector<piece> pieces;
  };
  // The nanoseconds go with the first piece and the later ones are whole seconds: 2 * 2073600 + 3
  // seconds and 9 ns become {2073600, 9}, {2073600, 0}, {3, 0}. A wait of exactly 24 days stays in
  // one piece, and a zero wait still makes one call.
  const row rows[] = {
      {{0, 0}, {{0, 0}}},
      {{0, 999999999}, {{0, 999999999}}},
      {{5, 7}, {{5, 7}}},
      {{longest_piece, 5}, {{longest_piece, 5}}},
      {{longest_piece + 1, 5}, {{longest_piece, 5}, {1, 0}}},
      {{2 * longest_piece, 0}, {{longest_piece, 0}, {longest_piece, 0}}},
      {{2 * longest_piece + 3, 9}, {{longest_piece, 9}, {longest_piece, 0}, {3, 0}}},
      {{25 * day, 0}, {{longest_piece, 0}, {day, 0}}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.request.tv_sec << " s " << r.request.tv_nsec << " ns");
    reset_nanosleep();
    EXPECT_EQ(rpl_nanosleep(&r.request, nullptr), 0);
    EXPECT_EQ(requested_pieces(), r.pieces);
  }
}

TEST(RplNanosleep, NegativeSecondsReachNanosleepWhichRefusesThem) {
  reset_nanosleep();
  struct timespec request = {-1, 0};
  errno = 0;
  EXPECT_EQ(rpl_nanosleep(&request, nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
  // Unlike bad nanoseconds, the request is recorded, so the refusal comes from the call itself and
  // not from a check before it.
  EXPECT_EQ(requested_pieces(), (std::vector<piece>{{-1, 0}}));
}

TEST(RplNanosleep, TheLongestWaitIsSplitWithoutEnd) {
  reset_nanosleep(-1, 4);
  struct timespec request = {time_max, 999999999};
  // The wait would outlast the test, so it runs in a child process whose exit does not end the
  // test program. The pattern is matched against the child's standard error: four requests, of
  // which only the first carries the nanoseconds.
  EXPECT_EXIT(rpl_nanosleep(&request, nullptr), testing::ExitedWithCode(0),
              "^2073600 999999999\n2073600 0\n2073600 0\n2073600 0\n$");
}

// The second of three pieces is interrupted by a real signal while the real nanosleep waits
// it; the rest reported is what that call left over plus the third piece of 1000 seconds.
TEST(RplNanosleep, AnInterruptedPieceReportsTheRestOfTheWholeWait) {
  reset_nanosleep(1);
  struct timespec request = {2 * longest_piece + 1000, 7};
  // No rest can be negative, so a structure that was never filled in fails the checks below.
  struct timespec left_over = {-1, -1};
  int result;
  {
    interrupting_alarm alarm(30, 30);  // repeated, so a lost signal cannot leave a 24-day wait
    result = rpl_nanosleep(&request, &left_over);
    EXPECT_GE(alarm.deliveries(), 1);
  }
  int error = errno;
  EXPECT_EQ(result, -1);
  EXPECT_EQ(error, EINTR);
  // This must stop the test on failure, because the next line indexes the second record. The third
  // piece is absent: nothing more is requested after the interruption.
  ASSERT_EQ(requested_pieces(), (std::vector<piece>{{longest_piece, 7}, {longest_piece, 0}}));
  const nanosleep_call &interrupted = nanosleep_calls()[1];
  EXPECT_EQ(interrupted.result, -1);
  EXPECT_EQ(interrupted.error, EINTR);
  // The signal comes after some 30 ms, which leaves 2073599 seconds and a fraction. The five
  // seconds allow for a slow machine.
  EXPECT_GT(interrupted.left_over.tv_sec, longest_piece - 5);
  EXPECT_LT(interrupted.left_over.tv_sec, longest_piece);
  // With 2073599 seconds left of the second piece, the whole rest is 2074599 seconds. The third
  // piece has no nanoseconds, so that field is passed on unchanged.
  EXPECT_EQ(left_over.tv_sec, interrupted.left_over.tv_sec + 1000);
  EXPECT_EQ(left_over.tv_nsec, interrupted.left_over.tv_nsec);
}

TEST(RplNanosleep, AnInterruptedLastPieceReportsWhatNanosleepLeftOver) {
  reset_nanosleep(0);
  struct timespec request = {0, 500000000};
  struct timespec left_over = {-1, -1};
  int result;
  {
    // Repeated: a first signal that comes before the wait starts (valgrind, a loaded machine)
    // would leave the wait to end normally.
    interrupting_alarm alarm(30, 30);
    result = rpl_nanosleep(&request, &left_over);
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(errno, EINTR);
  ASSERT_EQ(nanosleep_calls().size(), 1u);
  EXPECT_EQ(left_over.tv_sec, 0);
  EXPECT_GT(left_over.tv_nsec, 0);
  EXPECT_LT(left_over.tv_nsec, 500000000);
  // No piece follows this one, so the rest is the call's own, with nothing added.
  EXPECT_EQ(left_over.tv_nsec, nanosleep_calls()[0].left_over.tv_nsec);
}

}  // namespace
