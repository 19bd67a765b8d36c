// halto - the error reporter `error`: the C library's, or this module's where it has none.
#ifndef HALTO_ERROR_REPORTER_H
#define HALTO_ERROR_REPORTER_H

#include "c_library.h"

#if HALTO_HAVE_ERROR
#include <error.h>
#else
/// Flushes standard output, then writes on standard error program_invocation_name, ": ",
/// the message made from `format` and, when `errnum` is nonzero, ": " and strerror(errnum),
/// then a newline. Calls exit(status) when `status` is nonzero; returns otherwise.
__attribute__((format(printf, 3, 4))) void error(int status, int errnum, const char *format, ...);
#endif

#endif  // HALTO_ERROR_REPORTER_H
