// halto - number conversion by the rules of the C locale, whatever the process's locale.
#ifndef HALTO_C_STRTOD_H
#define HALTO_C_STRTOD_H

/// strtod under the C locale. `end_out` may be null. When the C locale object cannot be
/// created, converts nothing: stores `text` in *end_out and returns 0 (errno from newlocale).
/// Whether a nonzero result is a range error (errno ERANGE) is decided from the text, alike
/// with every C library: an infinity the text does not spell, or a number below the smallest
/// normal double that is not exactly a double and, rounded to DBL_MANT_DIG bits with no lower
/// bound on the exponent, is still below it. Otherwise errno keeps its value from before.
double c_strtod(const char *text, char **end_out);

#endif  // HALTO_C_STRTOD_H
