// halto - the version banner: name and version, copyright, licence and authors.
#ifndef HALTO_VERSION_ETC_H
#define HALTO_VERSION_ETC_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

/// Writes the banner on `stream`. A null `command_name` leaves the name line as package and
/// version. Names after the ninth come out as "and others"; no names at all aborts.
/// Write results are not examined: the exit-time check finds lost output.
void version_etc_arn(FILE *stream, const char *command_name, const char *package,
                     const char *version, const char *const *authors, size_t n_authors);
/// `authors` ends with a null pointer.
void version_etc_ar(FILE *stream, const char *command_name, const char *package,
                    const char *version, const char *const *authors);
/// Reads at most 10 names from `authors`, stopping at a null pointer.
void version_etc_va(FILE *stream, const char *command_name, const char *package,
                    const char *version, va_list authors);
/// The author names follow as arguments, ended by a null pointer.
void version_etc(FILE *stream, const char *command_name, const char *package,
                 const char *version, ...);

/// Prints where to report bugs, the package's home page and the general help page on stdout.
void emit_bug_reporting_address();

#endif  // HALTO_VERSION_ETC_H
