// halto tests - what may follow a program's last words on standard error when it aborts.
#ifndef HALTO_TESTS_ABORT_NOTE_H
#define HALTO_TESTS_ABORT_NOTE_H

/// The end of a death test's pattern for standard error after abort(): nothing, or the line
/// that qemu-user writes there when the program it runs aborts, as the tests of another
/// architecture run under it (tests/cross.sh).
#define AFTER_ABORT "(qemu: uncaught target signal 6 \\(Aborted\\) - core dumped\n)?$"

#endif  // HALTO_TESTS_ABORT_NOTE_H
