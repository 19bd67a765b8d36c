// halto tests - fresh folders for the files a test makes.
#ifndef HALTO_TESTS_TEMP_FOLDER_H
#define HALTO_TESTS_TEMP_FOLDER_H

#include <string>

/// Creates a new, empty folder /tmp/NAME-XXXXXX and returns its path; empty on failure.
/// The caller removes it (std::filesystem::remove_all).
std::string make_temp_folder(const std::string &name);

/// A copy of the file or folder `path`, in a folder of its own under /tmp that every user may
/// enter and read, and whose path has no space or colon. It is for a program started as
/// another user, who cannot read a build tree under a private folder, and for LD_PRELOAD, which
/// splits its list at spaces and colons. Made at the first call for each `path` and kept until
/// the test program ends; empty on failure.
std::string shared_copy(const std::string &path);

#endif  // HALTO_TESTS_TEMP_FOLDER_H
