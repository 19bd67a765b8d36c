// halto - number conversion by the rules of the C locale, whatever the process's locale.
#ifndef HALTO_C_STRTOD_H
#define HALTO_C_STRTOD_H

/// strtod under the C locale. `end_out` may be null. When the C locale object cannot be
/// created, converts nothing: stores `text` in *end_out and returns 0 (errno from newlocale).
double c_strtod(const char *text, char **end_out);

#endif  // HALTO_C_STRTOD_H
