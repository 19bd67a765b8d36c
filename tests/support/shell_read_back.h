// halto tests - quoted words read back by a real shell.
#ifndef HALTO_TESTS_SHELL_READ_BACK_H
#define HALTO_TESTS_SHELL_READ_BACK_H

#include <stddef.h>

#include <map>
#include <string>
#include <vector>

/// The shells that judge the shell styles: bash, and dash, a plain POSIX shell.
inline constexpr char bash_path[] = "/bin/bash";
inline constexpr char dash_path[] = "/bin/dash";

/// Has `shell` read each of `texts` that `chosen` names as the arguments of a function that
/// prints its input number, its number of arguments and the arguments, all in one script
/// written into `folder` and run in the build machine's `locale`; returns the words read, by
/// input number. A shell that fails, and output out of step with the inputs, are test failures.
std::map<size_t, std::vector<std::string>> shell_reads(const char *shell,
                                                       const std::string &folder,
                                                       const std::vector<std::string> &texts,
                                                       const std::vector<size_t> &chosen,
                                                       const char *locale);

#endif  // HALTO_TESTS_SHELL_READ_BACK_H
