// halto tests - fresh folders for the files a test makes.
#ifndef HALTO_TESTS_TEMP_FOLDER_H
#define HALTO_TESTS_TEMP_FOLDER_H

#include <string>

/// Creates a new, empty folder /tmp/NAME-XXXXXX and returns its path; empty on failure.
/// The caller removes it (std::filesystem::remove_all).
std::string make_temp_folder(const std::string &name);

#endif  // HALTO_TESTS_TEMP_FOLDER_H
