// halto - the exit-time check of standard output and standard error.
#ifndef HALTO_CLOSE_STDOUT_H
#define HALTO_CLOSE_STDOUT_H

/// Names `file` (kept, not copied) in the write-error message.
void close_stdout_set_file_name(const char *file);
/// When true, a failure of standard output with EPIPE is not reported.
void close_stdout_set_ignore_EPIPE(bool ignore);

/// The exit hook, for atexit. Closes standard output and, if anything written was lost,
/// reports "write error" and ends with _exit(failure_status); then closes standard error
/// and ends the same way, silently, if that fails. Returns only when both closed cleanly.
void close_stdout();

#endif  // HALTO_CLOSE_STDOUT_H
