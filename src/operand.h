// halto - operands, NUMBER[SUFFIX], read as numbers of seconds.
#ifndef HALTO_OPERAND_H
#define HALTO_OPERAND_H

/// Reads one operand as seconds: a number in the C locale's notation, not negative, followed by
/// nothing or by one of the suffix bytes s, m, h and d. Returns false for anything else, with
/// *seconds unchanged. A product too large for a double is +infinity, not an error.
bool interval_seconds(const char *operand, double *seconds);

#endif  // HALTO_OPERAND_H
