// halto tests - the exit-time check of standard output and standard error, in real processes.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subprocess.h"

namespace {

// Starts real processes with standard output and standard error on a pipe, a full device, a closed
// descriptor or a pipe without reader, and compares exit status and captured text with the row
// that describes the run. The tests hand their rows to check_cases, except the SIGPIPE one, whose
// process does not exit normally. Some rows run halto itself; the others run a probe whose
// arguments, such as out=text, flush and failure=3, reach states and settings of the exit check
// that halto's command line does not offer.
struct exit_case {
  const char *name;
  std::vector<std::string> args;
  stream_mode stdout_mode;
  stream_mode stderr_mode;
  // A write to a pipe without reader raises SIGPIPE, which kills by default; ignored, the write
  // fails with EPIPE instead and the process lives on to report it.
  bool ignore_sigpipe;
  int status;
  // Expected text is nonempty only in rows where the stream is a pipe; the same holds for `err`.
  std::string out;
  std::string err;
};

// Runs every case as `program` started under the name `argv0`.
void check_cases(const std::string &program, const std::string &argv0,
                 const std::vector<exit_case> &cases) {
  for (const exit_case &c : cases) {
    SCOPED_TRACE(c.name);
    // The name is given apart from the program's path because the expected diagnostics begin with
    // it, as in "probe: write error".
    std::vector<std::string> argv = {argv0};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    process_options options;
    options.stdout_mode = c.stdout_mode;
    options.stderr_mode = c.stderr_mode;
    options.ignore_sigpipe = c.ignore_sigpipe;
    process_result r = run_process(program, argv, options);
    // A failed assertion returns from here, so the rows after a process killed by a signal are not
    // run.
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. The check for nonempty
// output keeps a later comparison with this text from passing on nothing.
std::string halto_output(const std::string &option) {
  process_result r = run_halto({option});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out, "");
  return r.out;
}

using enum stream_mode;

TEST(ExitCheck, HaltoReportsLostOutput) {
  const std::string full = "halto: write error: No space left on device\n";
  const std::string bad_descriptor = "halto: write error: Bad file descriptor\n";
  check_cases(HALTO_BINARY, "halto",
              {
                  {"help into a full device", {"--help"}, dev_full, pipe, false, 1, "", full},
                  {"version into a full device", {"--version"}, dev_full, pipe, false, 1, "", full},
                  {"help into a closed stdout", {"--help"}, closed, pipe, false, 1, "",
                   bad_descriptor},
                  {"version into a closed stdout", {"--version"}, closed, pipe, false, 1, "",
                   bad_descriptor},
                  {"help into a pipe without reader", {"--help"}, broken_pipe, pipe, true, 1, "",
                   "halto: write error: Broken pipe\n"},
              });
}

// Only lost output counts, not an unusable descriptor: a wait prints nothing, so it succeeds on a
// closed stream. The row without a reader leaves SIGPIPE in force, so a stray write there would
// kill the process and fail the test.
TEST(ExitCheck, HaltoWithoutOutputLosesNothing) {
  const std::string help = halto_output("--help");
  check_cases(
      HALTO_BINARY, "halto",
      {
          {"a wait with both streams open", {"0"}, pipe, pipe, false, 0, "", ""},
          {"help into /dev/null", {"--help"}, dev_null, pipe, false, 0, "", ""},
          {"a wait with stdout closed", {"0"}, closed, pipe, false, 0, "", ""},
          {"a wait with stdout on a pipe without reader", {"0"}, broken_pipe, pipe, false, 0,
           "", ""},
          {"a wait with stderr closed", {"0"}, pipe, closed, false, 0, "", ""},
          {"help with stderr full", {"--help"}, pipe, dev_full, false, 0, help, ""},
      });
}

// With standard error gone, the status is the only sign of failure left. A bad operand already
// exits with 1 through usage(1); in the last row the 1 comes from the lost help text.
TEST(ExitCheck, HaltoFailsSilentlyOnLostDiagnostics) {
  check_cases(HALTO_BINARY, "halto",
              {
                  {"bad operand, stderr full", {"5x"}, pipe, dev_full, false, 1, "", ""},
                  {"bad operand, stderr closed", {"5x"}, pipe, closed, false, 1, "", ""},
                  {"help into a full device, stderr full", {"--help"}, dev_full, dev_full, false,
                   1, "", ""},
              });
}

// The signal ends the process during the write, before a diagnostic can be printed, hence the
// empty standard error.
TEST(ExitCheck, HaltoDiesOfSigpipeWhenItIsNotIgnored) {
  process_result r = run_halto({"--help"}, {.stdout_mode = broken_pipe});
  EXPECT_FALSE(r.exited);
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
}

// After a failed flush only the stream's error indicator remains, with no errno to describe, so
// the message ends at "write error". In the second row "b" is still to be written at exit; that
// write fails anew and supplies the system's text.
TEST(ExitCheck, ErrorIndicatorWithoutSystemText) {
  check_cases(CLOSE_STDOUT_PROBE, "probe",
              {
                  {"earlier failed flush", {"out=text", "flush"}, dev_full, pipe, false, 1, "",
                   "probe: write error\n"},
                  {"earlier failed flush, then more output", {"out=a", "flush", "out=b"},
                   dev_full, pipe, false, 1, "", "probe: write error: No space left on device\n"},
                  {"output that arrived", {"out=text", "flush", "status=4"}, pipe, pipe, false, 4,
                   "text", ""},
              });
}

// The file name goes between the program's name and the message, with or without the system's
// text.
TEST(ExitCheck, FileNameSetting) {
  check_cases(CLOSE_STDOUT_PROBE, "probe",
              {
                  {"lost at close", {"name=out.txt", "out=text"}, dev_full, pipe, false, 1, "",
                   "probe: out.txt: write error: No space left on device\n"},
                  {"lost in an earlier flush", {"name=out.txt", "out=text", "flush"}, dev_full,
                   pipe, false, 1, "", "probe: out.txt: write error\n"},
                  {"nothing lost", {"name=out.txt", "out=text"}, pipe, pipe, false, 0, "text", ""},
              });
}

TEST(ExitCheck, IgnoreEpipeSetting) {
  // The setting excuses EPIPE on standard output and nothing else: a full device still gives 1,
  // and so does a lost note on standard error. Status 3 marks the rows where the program's own
  // status must survive. SIGPIPE is ignored in the broken pipe rows, or the signal would end the
  // probe before the check.
  check_cases(
      CLOSE_STDOUT_PROBE, "probe",
      {
          {"broken pipe ignored", {"ignore-epipe", "out=text", "status=3"}, broken_pipe, pipe,
           true, 3, "", ""},
          {"broken pipe ignored, stderr still tested",
           {"ignore-epipe", "out=text", "err=note", "status=3"}, broken_pipe, dev_full, true, 1,
           "", ""},
          {"broken pipe ignored, stderr still works",
           {"ignore-epipe", "out=text", "err=note", "status=3"}, broken_pipe, pipe, true, 3, "",
           "note"},
          {"other errors still reported", {"ignore-epipe", "out=text"}, dev_full, pipe, false, 1,
           "", "probe: write error: No space left on device\n"},
          {"broken pipe reported by default", {"out=text", "status=3"}, broken_pipe, pipe, true,
           1, "", "probe: write error: Broken pipe\n"},
      });
}

// The status of a failure inside the check is the program's to choose.
TEST(ExitCheck, FailureStatusSetting) {
  // The 3 differs both from the default failure status 1 and from success, so it can only come
  // from the setting. The last row shows that a run without a loss still ends with 0.
  check_cases(CLOSE_STDOUT_PROBE, "probe",
              {
                  {"lost at close", {"failure=3", "out=text"}, dev_full, pipe, false, 3, "",
                   "probe: write error: No space left on device\n"},
                  {"lost in an earlier flush", {"failure=3", "out=text", "flush"}, dev_full, pipe,
                   false, 3, "", "probe: write error\n"},
                  {"stderr lost", {"failure=3", "err=note"}, pipe, dev_full, false, 3, "", ""},
                  {"memory exhausted", {"failure=3", "alloc-die"}, pipe, pipe, false, 3, "",
                   "probe: memory exhausted\n"},
                  {"nothing lost", {"failure=3", "out=text"}, pipe, pipe, false, 0, "text", ""},
              });
}

// A lost note turns the status into 1 with no message, as there is nowhere to print one. A closed
// stream that was never written to loses nothing, and the 3 stands.
TEST(ExitCheck, StandardErrorChecked) {
  check_cases(CLOSE_STDOUT_PROBE, "probe",
              {
                  {"stderr full", {"err=note"}, pipe, dev_full, false, 1, "", ""},
                  {"stderr closed", {"err=note"}, pipe, closed, false, 1, "", ""},
                  {"stderr fine", {"err=note", "status=3"}, pipe, pipe, false, 3, "", "note"},
                  {"stderr closed, never written", {"status=3"}, pipe, closed, false, 3, "", ""},
              });
}

// The error reporter flushes standard output before it writes, so output lost there shows
// up at exit as an error indicator.
TEST(ExitCheck, ReporterExitsRunTheCheck) {
  // In the error exit rows the requested 2 survives when the output arrives and becomes 1 when it
  // is lost. Running out of memory gives 1 either way, so there the second message is what shows
  // that the check ran.
  check_cases(
      CLOSE_STDOUT_PROBE, "probe",
      {
          {"memory exhausted, stdout full", {"out=text", "alloc-die"}, dev_full, pipe, false, 1,
           "", "probe: memory exhausted\nprobe: write error\n"},
          {"memory exhausted, stdout fine", {"out=text", "alloc-die"}, pipe, pipe, false, 1,
           "text", "probe: memory exhausted\n"},
          {"error exit, stdout full", {"out=text", "status=2", "error-exit"}, dev_full, pipe,
           false, 1, "", "probe: gave up\nprobe: write error\n"},
          {"error exit, stdout fine", {"out=text", "status=2", "error-exit"}, pipe, pipe, false,
           2, "text", "probe: gave up\n"},
      });
}

}  // namespace
