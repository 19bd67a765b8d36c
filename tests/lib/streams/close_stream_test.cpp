// halto tests - close_stream on real descriptors and on streams whose close can be made to fail.
#include "close_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <wchar.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A stream whose writes and close fail with chosen errno values, for the failures that no
// real descriptor produces on demand (a close that fails with EIO).
struct failing_sink {
  int write_errno = 0;  // 0: writes succeed
  int close_errno = 0;  // 0: the close succeeds
  std::string written;
};

// Stdio calls this when it empties the stream's buffer, so a chosen write error shows up at a
// flush or at the close, not at a short fputs.
ssize_t sink_write(void *cookie, const char *data, size_t size) {
  failing_sink *sink = static_cast<failing_sink *>(cookie);
  if (sink->write_errno != 0) {
    errno = sink->write_errno;
    return -1;
  }
  sink->written.append(data, size);
  return static_cast<ssize_t>(size);
}

int sink_close(void *cookie) {
  failing_sink *sink = static_cast<failing_sink *>(cookie);
  if (sink->close_errno == 0) return 0;
  errno = sink->close_errno;
  return -1;
}

// The stream keeps only a pointer to the sink, so the sink must outlive it. No descriptor stands
// behind the stream.
FILE *open_sink(failing_sink *sink) {
  cookie_io_functions_t functions = {nullptr, sink_write, nullptr, sink_close};
  return fopencookie(sink, "w", functions);
}

struct close_case {
  const char *name;
  std::function<FILE *()> open_stream;
  int result;
  int error_number;  // errno after a failure
};

TEST(CloseStream, DecidesFromErrorIndicatorPendingOutputAndClose) {
  // Shared by the sink cases below, whose openers capture it by reference. Each one resets it when
  // it runs, so nothing carries over from the case before.
  failing_sink sink;
  const close_case cases[] = {
      {"written to /dev/null",
       [] {
         FILE *f = fopen("/dev/null", "w");
         fputs("data", f);
         return f;
       },
       0, 0},
      {"pending output on a full device",
       [] {
         FILE *f = fopen("/dev/full", "w");
         // Four bytes stay in the buffer, so ENOSPC first arises inside close_stream.
         fputs("data", f);
         return f;
       },
       EOF, ENOSPC},
      {"earlier failed write, close succeeds",
       [] {
         FILE *f = fopen("/dev/full", "w");
         fputs("data", f);
         // Forces the write to fail here, leaving the error indicator set before close_stream
         // runs. The close itself then succeeds, so no errno belongs to the failure and 0 is
         // expected.
         fflush(f);
         return f;
       },
       EOF, 0},
      {"descriptor gone, nothing written",
       [] {
         FILE *f = fopen("/dev/null", "w");
         close(fileno(f));
         return f;
       },
       0, 0},
      {"descriptor gone, output pending",
       [] {
         FILE *f = fopen("/dev/null", "w");
         close(fileno(f));
         // Succeeds although the descriptor is closed, because the text is only buffered.
         fputs("data", f);
         return f;
       },
       EOF, EBADF},
      {"descriptor gone, wide output pending",
       [] {
         FILE *f = fopen("/dev/null", "w");
         close(fileno(f));
         // Makes the stream wide-oriented, so the pending text sits in the wide buffer rather than
         // the byte buffer.
         fwide(f, 1);
         fputws(L"hello", f);
         return f;
       },
       EOF, EBADF},
      {"close fails with EIO, nothing written",
       [&sink] {
         sink = {0, EIO, ""};
         return open_sink(&sink);
       },
       EOF, EIO},
      {"close fails with EBADF, nothing written",
       [&sink] {
         sink = {0, EBADF, ""};
         return open_sink(&sink);
       },
       0, 0},
      {"close fails with EBADF after output was written",
       [&sink] {
         sink = {0, EBADF, ""};
         FILE *f = open_sink(&sink);
         fputs("data", f);
         return f;
       },
       EOF, EBADF},
      {"earlier failed write, close fails with EIO",
       [&sink] {
         // Both steps fail with different values; the expected EIO shows that the close's errno is
         // reported, not the earlier ENOSPC.
         sink = {ENOSPC, EIO, ""};
         FILE *f = open_sink(&sink);
         fputs("data", f);
         fflush(f);
         return f;
       },
       EOF, EIO},
  };
  for (const close_case &c : cases) {
    SCOPED_TRACE(c.name);
    FILE *f = c.open_stream();
    ASSERT_NE(f, nullptr);
    // A value no case expects, so a stale errno cannot pass for a result, notably where 0 is
    // expected.
    errno = 12345;
    int result = close_stream(f);
    // Saved at once, since the checks below may change errno.
    int error_number = errno;
    EXPECT_EQ(result, c.result);
    if (result != 0) {
      EXPECT_EQ(error_number, c.error_number);
    }
  }
}

TEST(CloseStream, ClosesTheDescriptorEvenWhenOutputIsLost) {
  FILE *f = fopen("/dev/full", "w");
  ASSERT_NE(f, nullptr);
  // Taken before the close, after which f may no longer be used.
  int fd = fileno(f);
  fputs("data", f);
  EXPECT_EQ(close_stream(f), EOF);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

}  // namespace
