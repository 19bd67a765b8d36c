// halto tests - rpl_fclose, rpl_fflush and rpl_fseeko on real files, pipes and devices.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rpl_fclose.h"
#include "rpl_fflush.h"
#include "rpl_fseeko.h"
#include "stream_fields.h"
#include "temp_folder.h"

namespace {

bool descriptor_is_open(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

// A reading stream on a pipe that holds `content` and whose writer is gone.
FILE *pipe_reader(const std::string &content) {
  int ends[2];
  if (pipe(ends) != 0) return nullptr;
  ssize_t written = write(ends[1], content.data(), content.size());
  close(ends[1]);
  if (written != static_cast<ssize_t>(content.size())) {
    close(ends[0]);
    return nullptr;
  }
  return fdopen(ends[0], "r");
}

class StreamWrappers : public TempFolderTest {
 protected:
  StreamWrappers() : TempFolderTest("halto-streams"), path_(folder_ + "/file") {}

  void write_file(const std::string &content) {
    FILE *f = fopen(path_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(content.c_str(), f);
    ASSERT_EQ(fclose(f), 0);
  }

  // The file's bytes as they are on disk now, read past any stream that has it open.
  std::string file_content() {
    std::string content;
    int fd = open(path_.c_str(), O_RDONLY);
    char buffer[256];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<size_t>(n));
    close(fd);
    return content;
  }

  const std::string path_;
};

TEST_F(StreamWrappers, FcloseWritesPendingOutput) {
  FILE *f = fopen(path_.c_str(), "w");
  ASSERT_NE(f, nullptr);
  int fd = fileno(f);
  fputs("pending bytes", f);
  EXPECT_EQ(rpl_fclose(f), 0);
  EXPECT_FALSE(descriptor_is_open(fd));
  EXPECT_EQ(file_content(), "pending bytes");
}

// The failed flush discards the buffer, so fclose itself then succeeds: only the kept errno
// tells that the output was lost.
TEST_F(StreamWrappers, FcloseReportsFailedFlushThoughCloseSucceeds) {
  FILE *f = fopen("/dev/full", "w");
  ASSERT_NE(f, nullptr);
  int fd = fileno(f);
  fputs("lost", f);
  errno = 0;
  EXPECT_EQ(rpl_fclose(f), EOF);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(descriptor_is_open(fd));
}

// The descriptor's position, seen through a duplicate that shares it, must be where the
// reader stands, not where the read buffer ended. Standard input stands on a file of its own
// meanwhile: the close must leave every other descriptor where it was.
TEST_F(StreamWrappers, FcloseGivesBackUnreadInputOfFile) {
  struct read_case {
    const char *name;
    int bytes_read;
    int pushed_back;  // EOF: nothing pushed back
    off_t position;
  };
  const read_case cases[] = {
      {"nothing read", 0, EOF, 0},
      {"two bytes read", 2, EOF, 2},
      {"the byte read pushed back", 2, 'e', 1},
      {"another byte pushed back", 2, 'Q', 1},
  };
  write_file("hello world");
  const int saved_stdin = dup(STDIN_FILENO);
  ASSERT_GE(saved_stdin, 0);
  const int other = open(path_.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(dup2(other, STDIN_FILENO), STDIN_FILENO);
  close(other);
  for (const read_case &c : cases) {
    SCOPED_TRACE(c.name);
    int fd = open(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int shared = dup(fd);
    FILE *f = fdopen(fd, "r");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < c.bytes_read; ++i) getc(f);
    if (c.pushed_back != EOF) ungetc(c.pushed_back, f);
    EXPECT_EQ(rpl_fclose(f), 0);
    EXPECT_FALSE(descriptor_is_open(fd));
    EXPECT_EQ(lseek(shared, 0, SEEK_CUR), c.position);
    EXPECT_EQ(lseek(STDIN_FILENO, 0, SEEK_CUR), 0);
    close(shared);
  }
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
}

TEST_F(StreamWrappers, FcloseOfReadingPipeSucceeds) {
  for (bool push_back : {false, true}) {
    SCOPED_TRACE(push_back ? "with pushed-back input" : "with unread input");
    FILE *f = pipe_reader("abc");
    ASSERT_NE(f, nullptr);
    int fd = fileno(f);
    EXPECT_EQ(getc(f), 'a');
    if (push_back) ungetc('X', f);
    EXPECT_EQ(rpl_fclose(f), 0);
    EXPECT_FALSE(descriptor_is_open(fd));
  }
}

TEST_F(StreamWrappers, FcloseOfStreamsWithoutDescriptor) {
  char *memory = nullptr;
  size_t size = 0;
  FILE *grown = open_memstream(&memory, &size);
  ASSERT_NE(grown, nullptr);
  fputs("in memory", grown);
  EXPECT_EQ(rpl_fclose(grown), 0);
  EXPECT_EQ(std::string(memory, size), "in memory");
  free(memory);

  char fixed[] = "abc";
  FILE *reader = fmemopen(fixed, 3, "r");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(getc(reader), 'a');
  ungetc('Z', reader);
  EXPECT_EQ(rpl_fclose(reader), 0);
}

// An update stream that was last read from is a reading stream too.
TEST_F(StreamWrappers, FflushDropsPushedBackInput) {
  write_file("abc");
  for (const char *mode : {"r", "r+"}) {
    SCOPED_TRACE(mode);
    FILE *f = fopen(path_.c_str(), mode);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(getc(f), 'a');
    ungetc('X', f);
    ASSERT_TRUE(stream_in_backup(f));
    EXPECT_EQ(rpl_fflush(f), 0);
    EXPECT_FALSE(stream_in_backup(f));
    // The pushed-back byte stood in for "a", so reading resumes there.
    EXPECT_EQ(getc(f), 'a');
    EXPECT_EQ(getc(f), 'b');
    fclose(f);
  }
  EXPECT_EQ(file_content(), "abc");
}

TEST_F(StreamWrappers, FflushOfNullFlushesEveryOutputStream) {
  FILE *f = fopen(path_.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("pending", f);
  ASSERT_EQ(file_content(), "");
  EXPECT_EQ(rpl_fflush(nullptr), 0);
  EXPECT_EQ(file_content(), "pending");
  fclose(f);
}

TEST_F(StreamWrappers, FseekoAfterEndOfFileSeeksDescriptor) {
  struct seek_case {
    const char *name;
    off_t offset;
    int whence;
    off_t position;
    int next;
  };
  const seek_case cases[] = {
      {"from the start", 1, SEEK_SET, 1, 'e'},
      {"from the end", -2, SEEK_END, 3, 'l'},
      {"from the current position", -1, SEEK_CUR, 4, 'o'},
  };
  write_file("hello");
  for (const seek_case &c : cases) {
    SCOPED_TRACE(c.name);
    FILE *f = fopen(path_.c_str(), "r");
    ASSERT_NE(f, nullptr);
    while (getc(f) != EOF) {
    }
    ASSERT_TRUE(feof(f));
    EXPECT_EQ(rpl_fseeko(f, c.offset, c.whence), 0);
    EXPECT_FALSE(feof(f));
    EXPECT_EQ(f->_offset, c.position);
    EXPECT_EQ(lseek(fileno(f), 0, SEEK_CUR), c.position);
    EXPECT_EQ(getc(f), c.next);
    fclose(f);
  }
}

TEST_F(StreamWrappers, FseekoOnPipeLeavesStreamUntouched) {
  FILE *f = pipe_reader("ab");
  ASSERT_NE(f, nullptr);
  while (getc(f) != EOF) {
  }
  ASSERT_TRUE(feof(f));
  const auto recorded = f->_offset;  // the C library's own 64-bit offset
  int flags = f->_flags;
  errno = 0;
  EXPECT_EQ(rpl_fseeko(f, 0, SEEK_SET), -1);
  EXPECT_EQ(errno, ESPIPE);
  EXPECT_TRUE(feof(f));
  EXPECT_EQ(f->_offset, recorded);
  EXPECT_EQ(f->_flags, flags);
  fclose(f);
}

// Buffered input, pushed-back input and pending output all live in the stream, not in the
// descriptor: a seek must account for them.
TEST_F(StreamWrappers, FseekoWithBufferedDataKeepsStreamConsistent) {
  struct buffered_case {
    const char *name;
    std::function<void(FILE *)> prepare;
    off_t offset;
    int whence;
    int next;
    std::string content;  // of the file once closed
  };
  const buffered_case cases[] = {
      {"unread input in the buffer", [](FILE *f) { getc(f); }, 4, SEEK_SET, 'o', "hello"},
      {"pushed-back input",
       [](FILE *f) {
         while (getc(f) != EOF) {
         }
         ungetc('Z', f);
       },
       0, SEEK_CUR, 'o', "hello"},
      {"pushed-back input read again",
       [](FILE *f) {
         getc(f);
         ungetc('Z', f);
         getc(f);
       },
       0, SEEK_SET, 'h', "hello"},
      {"pending output", [](FILE *f) { fputs("HE", f); }, 1, SEEK_SET, 'E', "HEllo"},
  };
  for (const buffered_case &c : cases) {
    SCOPED_TRACE(c.name);
    write_file("hello");
    FILE *f = fopen(path_.c_str(), "r+");
    ASSERT_NE(f, nullptr);
    c.prepare(f);
    EXPECT_EQ(rpl_fseeko(f, c.offset, c.whence), 0);
    EXPECT_EQ(getc(f), c.next);
    fclose(f);
    EXPECT_EQ(file_content(), c.content);
  }
}

}  // namespace
