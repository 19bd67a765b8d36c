// halto tests - fresh folders for the files a test makes.
#ifndef HALTO_TESTS_TEMP_FOLDER_H
#define HALTO_TESTS_TEMP_FOLDER_H

#include <string>

#include <gtest/gtest.h>

/// Creates a new, empty folder /tmp/NAME-XXXXXX and returns its path; empty on failure.
/// The caller removes it (std::filesystem::remove_all).
std::string make_temp_folder(const std::string &name);

/// A folder made by make_temp_folder for as long as the record lives, then removed with all it
/// holds; `path` is empty when it could not be made.
struct scoped_temp_folder {
  explicit scoped_temp_folder(const std::string &name) : path(make_temp_folder(name)) {}
  ~scoped_temp_folder();
  scoped_temp_folder(const scoped_temp_folder &) = delete;
  scoped_temp_folder &operator=(const scoped_temp_folder &) = delete;
  const std::string path;
};

/// A fixture whose every test has a fresh folder, `folder_`, /tmp/NAME-XXXXXX, removed after
/// it; a fixture's own SetUp calls this one first.
class TempFolderTest : public testing::Test {
 protected:
  explicit TempFolderTest(const std::string &name) : scratch_(name), folder_(scratch_.path) {}
  void SetUp() override { ASSERT_FALSE(folder_.empty()) << "no new folder in /tmp"; }

 private:
  scoped_temp_folder scratch_;

 protected:
  const std::string folder_;
};

/// A copy of the file or folder `path`, in a folder of its own under /tmp that every user may
/// enter and read, and whose path has no space or colon. It is for a program started as
/// another user, who cannot read a build tree under a private folder, and for LD_PRELOAD, which
/// splits its list at spaces and colons. Made at the first call for each `path` and kept until
/// the test program ends; empty on failure.
std::string shared_copy(const std::string &path);

#endif  // HALTO_TESTS_TEMP_FOLDER_H
