// halto tests - the allocation wrappers: growth, overflow and exhausted memory.
#include "xalloc.h"

#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <limits>

#include <gtest/gtest.h>

#include "abort_note.h"
#include "failure_status.h"

// Huge requests must fail as they do without the sanitizer, not stop the process.
extern "C" const char *__asan_default_options();
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// The growth limit of x2nrealloc and x2realloc: two thirds of the address space.
constexpr size_t two_thirds = SIZE_MAX / 3 * 2;
// 2 to the power of half size_t's width.
constexpr size_t half_width = size_t{1} << std::numeric_limits<size_t>::digits / 2;

// error() names the test binary; the message ends the line.
constexpr char exhausted[] = ": memory exhausted\n$";

// What a call stored through its size or count pointer, printed at exit, after the message.
size_t stored;
void print_stored() { fprintf(stderr, "stored %zu\n", stored); }

// Blocks handed to a call that dies stay reachable here, so that the leak checker keeps quiet.
void *kept;

std::string exhausted_then_stored(size_t value) {
  return std::string(": memory exhausted\nstored ") + std::to_string(value) + "\n$";
}

TEST(Xalloc, X2reallocGrowsByHalfPlusOneFrom128) {
  size_t size = 0;
  char *block = nullptr;
  std::vector<size_t> sizes;
  for (int i = 0; i < 5; ++i) {
    block = static_cast<char *>(x2realloc(block, &size));
    ASSERT_NE(block, nullptr);
    memset(block, 'x', size);  // the whole block is usable
    sizes.push_back(size);
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{128, 193, 290, 436, 655}));
  free(block);
}

TEST(Xalloc, X2reallocKeepsAChosenFirstSize) {
  size_t size = 10;
  void *block = x2realloc(nullptr, &size);
  EXPECT_EQ(size, 10u);
  block = x2realloc(block, &size);
  EXPECT_EQ(size, 16u);
  free(block);
}

TEST(Xalloc, X2nreallocGrowsByHalfPlusOneFrom128Bytes) {
  struct row {
    size_t elem_size;
    std::vector<size_t> counts;
  };
  const row rows[] = {
      {1, {128, 193, 290, 436}},
      {16, {8, 13, 20, 31}},
      {128, {1, 2, 4, 7}},
      {200, {1, 2, 4, 7}},
      {3, {42, 64, 97, 146}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.elem_size);
    size_t count = 0;
    char *block = nullptr;
    std::vector<size_t> counts;
    for (size_t i = 0; i < r.counts.size(); ++i) {
      block = static_cast<char *>(x2nrealloc(block, &count, r.elem_size));
      ASSERT_NE(block, nullptr);
      memset(block, 'x', count * r.elem_size);
      counts.push_back(count);
    }
    EXPECT_EQ(counts, r.counts);
    free(block);
  }
}

TEST(Xalloc, X2nreallocGrowsAnEmptyBlockToOneElement) {
  void *block = xmalloc(1);
  size_t count = 0;
  block = x2nrealloc(block, &count, 24);
  EXPECT_EQ(count, 1u);
  memset(block, 'x', 24);
  free(block);
}

TEST(Xalloc, X2nreallocKeepsAChosenFirstCount) {
  size_t count = 5;
  void *block = x2nrealloc(nullptr, &count, 16);
  EXPECT_EQ(count, 5u);
  memset(block, 'x', 80);
  free(block);
}

TEST(XallocDeathTest, GrowthPastTwoThirdsOfTheAddressSpaceDies) {
  // No count at or above two thirds of SIZE_MAX over the element size may grow, and nothing is
  // stored; one below passes the test and realloc is asked for the grown size, which it cannot
  // give.
  struct row {
    size_t elem_size;
    size_t count;
    std::string message;
  };
  const row rows[] = {
      {1, two_thirds, exhausted_then_stored(two_thirds)},
      {1, SIZE_MAX, exhausted_then_stored(SIZE_MAX)},
      {1, two_thirds - 1, exhausted_then_stored(SIZE_MAX - 1)},
      {16, two_thirds / 16, exhausted_then_stored(two_thirds / 16)},
      {16, two_thirds / 16 - 1, exhausted_then_stored(SIZE_MAX / 16 - 1)},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.count << " of " << r.elem_size);
    EXPECT_EXIT(
        {
          kept = xmalloc(1);
          stored = r.count;
          atexit(print_stored);
          x2nrealloc(kept, &stored, r.elem_size);
        },
        testing::ExitedWithCode(1), r.message);
  }
}

TEST(XallocDeathTest, X2reallocPastTwoThirdsOfTheAddressSpaceDies) {
  struct row {
    size_t size;
    std::string message;
  };
  const row rows[] = {
      {two_thirds, exhausted_then_stored(two_thirds)},
      {two_thirds - 1, exhausted_then_stored(SIZE_MAX - 1)},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.size);
    EXPECT_EXIT(
        {
          kept = xmalloc(1);
          stored = r.size;
          atexit(print_stored);
          x2realloc(kept, &stored);
        },
        testing::ExitedWithCode(1), r.message);
  }
}

TEST(XallocDeathTest, X2nreallocFromNothingDiesWhenTheFirstBlockCannotBeSized) {
  size_t count = SIZE_MAX / 8 + 1;
  EXPECT_EXIT(x2nrealloc(nullptr, &count, 8), testing::ExitedWithCode(1), exhausted);
}

TEST(XallocDeathTest, ProductsBeyondSizeMaxDie) {
  // Each product wraps to a small size that malloc would give.
  struct row {
    size_t count;
    size_t elem_size;
  };
  const row rows[] = {
      {SIZE_MAX / 2 + 2, 2},    // SIZE_MAX + 3
      {(SIZE_MAX / 3) + 1, 3},  // SIZE_MAX + 3
      {SIZE_MAX, SIZE_MAX},
      {half_width + 1, half_width},  // SIZE_MAX + 1 + half_width
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.count << " x " << r.elem_size);
    EXPECT_EXIT(xnmalloc(r.count, r.elem_size), testing::ExitedWithCode(1), exhausted);
    EXPECT_EXIT(xnrealloc(nullptr, r.count, r.elem_size), testing::ExitedWithCode(1), exhausted);
    EXPECT_EXIT(xnrealloc(kept = xmalloc(1), r.count, r.elem_size), testing::ExitedWithCode(1),
                exhausted);
    EXPECT_EXIT(xcalloc(r.count, r.elem_size), testing::ExitedWithCode(1), exhausted);
  }
}

TEST(XallocDeathTest, RequestsMallocCannotGiveDie) {
  EXPECT_EXIT(xmalloc(SIZE_MAX), testing::ExitedWithCode(1), exhausted);
  EXPECT_EXIT(xcharalloc(SIZE_MAX - 1), testing::ExitedWithCode(1), exhausted);
  // More than PTRDIFF_MAX, which a 32-bit process might otherwise be given.
  EXPECT_EXIT(xzalloc(SIZE_MAX / 2 + 1), testing::ExitedWithCode(1), exhausted);
  EXPECT_EXIT(xrealloc(nullptr, SIZE_MAX), testing::ExitedWithCode(1), exhausted);
  EXPECT_EXIT(xrealloc(kept = xmalloc(8), SIZE_MAX), testing::ExitedWithCode(1), exhausted);
  EXPECT_EXIT(xnmalloc(SIZE_MAX / 3, 3), testing::ExitedWithCode(1), exhausted);
  EXPECT_EXIT(xmemdup("abc", SIZE_MAX), testing::ExitedWithCode(1), exhausted);
}

TEST(XallocDeathTest, XallocDieEndsWithTheFailureStatus) {
  EXPECT_EXIT(
      {
        failure_status = 4;
        xalloc_die();
      },
      testing::ExitedWithCode(4), exhausted);
  // Stdout is flushed before the message.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        fputs("pending", stdout);
        xalloc_die();
      },
      testing::ExitedWithCode(1), std::string("^pending.*") + exhausted);
}

TEST(XallocDeathTest, XallocDieAbortsWhenTheFailureStatusIsZero) {
  EXPECT_EXIT(
      {
        failure_status = 0;
        xalloc_die();
      },
      testing::KilledBySignal(SIGABRT), ": memory exhausted\n" AFTER_ABORT);
}

TEST(Xalloc, ZeroRequestsNeverFail) {
  free(xmalloc(0));
  free(xcharalloc(0));
  free(xzalloc(0));
  free(xnmalloc(0, 8));
  free(xnmalloc(SIZE_MAX, 0));
  free(xmemdup("", 0));
  free(xrealloc(nullptr, 0));
  void *block = xcalloc(0, 8);
  EXPECT_NE(block, nullptr);
  free(block);
}

TEST(Xalloc, XreallocToZeroFreesTheBlock) {
  // Under the leak checker a block kept here would fail the run.
  EXPECT_EQ(xrealloc(xmalloc(16), 0), nullptr);
  EXPECT_EQ(xnrealloc(xmalloc(16), 0, 4), nullptr);
  EXPECT_EQ(xnrealloc(xmalloc(16), 4, 0), nullptr);
}

TEST(Xalloc, XreallocKeepsTheContents) {
  char *block = static_cast<char *>(xmalloc(4));
  memcpy(block, "abcd", 4);
  block = static_cast<char *>(xrealloc(block, 100000));
  EXPECT_EQ(memcmp(block, "abcd", 4), 0);
  block = static_cast<char *>(xnrealloc(block, 3, 1));
  EXPECT_EQ(memcmp(block, "abc", 3), 0);
  free(block);
}

TEST(Xalloc, ZeroFilledBlocks) {
  for (size_t size : {1u, 7u, 4096u, 100000u}) {
    SCOPED_TRACE(size);
    unsigned char *z = static_cast<unsigned char *>(xzalloc(size));
    unsigned char *c = static_cast<unsigned char *>(xcalloc(size, 3));
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(z[i], 0);
    for (size_t i = 0; i < size * 3; ++i) ASSERT_EQ(c[i], 0);
    free(z);
    free(c);
  }
}

TEST(Xalloc, Copies) {
  const char bytes[] = {'a', '\0', 'b', '\n'};
  char *copy = static_cast<char *>(xmemdup(bytes, sizeof bytes));
  EXPECT_NE(copy, bytes);
  EXPECT_EQ(memcmp(copy, bytes, sizeof bytes), 0);
  free(copy);

  char *empty = xstrdup("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  free(empty);

  const char *text = "halto";
  char *dup = xstrdup(text);
  EXPECT_NE(dup, text);
  EXPECT_STREQ(dup, text);
  free(dup);
}

}  // namespace
