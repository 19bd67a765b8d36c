// halto - a yes-or-no answer on a strtod-shaped conversion.
#ifndef HALTO_XSTRTOD_H
#define HALTO_XSTRTOD_H

/// Converts `text` with `converter` (strtod's contract) and stores the value and, when
/// `end_out` is not null, the end of the number, whatever the answer. False when nothing was
/// converted, when text is left over and `end_out` is null, or on a range error with a
/// nonzero result. Sign and NaN are the caller's to judge. Sets errno to 0 first.
bool xstrtod(const char *text, const char **end_out, double *value_out,
             double (*converter)(const char *, char **));

#endif  // HALTO_XSTRTOD_H
