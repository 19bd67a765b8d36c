// halto - the help text and the hint on wrong usage.
#ifndef HALTO_USAGE_H
#define HALTO_USAGE_H

/// Status 0: the full help on standard output. Otherwise: the --help hint on standard error.
/// Then exit(status).
[[noreturn]] void usage(int status);

#endif  // HALTO_USAGE_H
