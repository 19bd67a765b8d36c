// halto tests - what rpl_fseeko leaves in glibc's own record of a stream, which only the
// record's fields show. The stream wrappers' contracts, seen through the public stream
// functions, are checked with every C library by exit_check_portable_test.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "rpl_fseeko.h"
#include "temp_folder.h"

namespace {

class StreamWrappers : public TempFolderTest {
 protected:
  StreamWrappers() : TempFolderTest("halto-streams"), path_(folder_ + "/file") {}

  void write_file(const std::string &content) {
    FILE *f = fopen(path_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(content.c_str(), f);
    ASSERT_EQ(fclose(f), 0);
  }

  const std::string path_;
};

// With empty buffers the seek goes straight to the descriptor: the stream's record of where the
// descriptor stands must follow it.
TEST_F(StreamWrappers, FseekoAfterEndOfFileRecordsTheDescriptorsOffset) {
  struct seek_case {
    const char *name;
    off_t offset;
    int whence;
    off_t position;
  };
  const seek_case cases[] = {
      {"from the start", 1, SEEK_SET, 1},
      {"from the end", -2, SEEK_END, 3},
      {"from the current position", -1, SEEK_CUR, 4},
  };
  write_file("hello");
  for (const seek_case &c : cases) {
    SCOPED_TRACE(c.name);
    FILE *f = fopen(path_.c_str(), "r");
    ASSERT_NE(f, nullptr);
    while (getc(f) != EOF) {
    }
    ASSERT_TRUE(feof(f));
    ASSERT_EQ(rpl_fseeko(f, c.offset, c.whence), 0);
    EXPECT_EQ(f->_offset, c.position);
    fclose(f);
  }
}

TEST_F(StreamWrappers, FseekoOnPipeLeavesTheRecordUntouched) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "ab", 2), 2);
  close(ends[1]);
  FILE *f = fdopen(ends[0], "r");
  ASSERT_NE(f, nullptr);
  while (getc(f) != EOF) {
  }
  ASSERT_TRUE(feof(f));
  const auto recorded = f->_offset;  // the C library's own 64-bit offset
  int flags = f->_flags;
  ASSERT_EQ(rpl_fseeko(f, 0, SEEK_SET), -1);
  EXPECT_EQ(f->_offset, recorded);
  EXPECT_EQ(f->_flags, flags);
  fclose(f);
}

}  // namespace
