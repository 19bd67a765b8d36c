// halto tests - run a program in a real child process and collect what it did.
#ifndef HALTO_TESTS_SUBPROCESS_H
#define HALTO_TESTS_SUBPROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

/// Where a standard stream of the child goes.
enum class stream_mode {
  pipe,         // captured into process_result
  closed,       // the descriptor is not open at all when the program starts
  dev_full,     // /dev/full: every write fails with ENOSPC
  broken_pipe,  // a pipe whose reading end is already closed
  dev_null,
};

struct process_options {
  /// The child's whole environment (NAME=VALUE); nothing is inherited.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  stream_mode stdout_mode = stream_mode::pipe;
  stream_mode stderr_mode = stream_mode::pipe;
  /// Start the child with SIGPIPE ignored (an ignored signal stays ignored across exec). Every
  /// other signal starts with its default action, and none is blocked.
  bool ignore_sigpipe = false;
  /// Bytes written to the child's standard input, which then ends; empty input ends at once.
  std::string input = {};
  /// The child is killed with SIGKILL after this many seconds.
  double timeout_seconds = 20;
  /// The child reads this build's compiled catalogues where halto looks for its catalogues
  /// (catalogue_view.h), when it can be made to.
  bool build_catalogues = false;
};

struct process_result {
  bool exited = false;  // false: ended by a signal
  int status = -1;      // exit status when exited
  int signal = 0;       // the signal that ended it otherwise
  bool timed_out = false;
  double seconds = 0;   // wall-clock time from start to end
  std::string out;
  std::string err;
};

/// A child started by start_process, running until finish_process collects it.
struct running_process {
  pid_t pid = -1;
  int out_fd = -1, err_fd = -1;  // the reading ends of its captured streams, or -1
  double started = 0, deadline = 0;
};

/// Starts `path` with the argument vector `argv` (argv[0] included, as given).
running_process start_process(const std::string &path, const std::vector<std::string> &argv,
                              const process_options &options = {});

/// Reads the child's captured streams to their end, kills it at its deadline, and reaps it.
process_result finish_process(running_process &child);

/// start_process and finish_process in one.
process_result run_process(const std::string &path, const std::vector<std::string> &argv,
                           const process_options &options = {});

/// True when the halto under test is built with musl, whose answers differ from the machine's
/// C library in a few places that the tests name.
inline constexpr bool halto_on_musl = HALTO_COMMAND_ON_MUSL;

/// The halto binary under test, started as "halto" with the operands or options `args`.
process_result run_halto(const std::vector<std::string> &args, const process_options &options = {});

/// The same, started under the name `argv0`.
process_result run_halto_as(const std::string &argv0, const std::vector<std::string> &args,
                            const process_options &options = {});

/// The halto binary started as "halto" with `args` and left running.
running_process start_halto(const std::vector<std::string> &args,
                            const process_options &options = {});

/// The environment of a run in `locale` (LC_ALL) with the test locales on LOCPATH.
std::vector<std::string> locale_env(const std::string &locale);
/// The same for a program of the build machine (a shell, the compiler), whose locales are
/// compiled in its own byte order where the target's differs.
std::vector<std::string> host_locale_env(const std::string &locale);

#endif  // HALTO_TESTS_SUBPROCESS_H
