// halto - the program name that diagnostics and the help text show.
#ifndef HALTO_PROGNAME_H
#define HALTO_PROGNAME_H

/// The name chosen by set_program_name; points into argv[0]. Null before the call.
extern const char *invocation_name;

/// Sets invocation_name and program_invocation_name from argv[0], dropping a libtool
/// "/.libs/" folder and "lt-" prefix. A null argument writes a fixed message and aborts.
void set_program_name(const char *argv0);

#endif  // HALTO_PROGNAME_H
