// halto - operands, NUMBER[SUFFIX], read as numbers of seconds.
#ifndef HALTO_OPERAND_H
#define HALTO_OPERAND_H

/// Reads one operand as seconds: a number in the C locale's notation, not negative, followed by
/// nothing or by one of the suffix bytes s, m, h and d. Returns false for anything else, with
/// *seconds unchanged. A product too large for a double is +infinity, not an error.
bool interval_seconds(const char *operand, double *seconds);

/// Adds up the `count` arguments at `arguments` into *total, each read by interval_seconds, in
/// their order. Returns false, with *total unchanged, when there are none, or when one is not
/// a valid interval or begins with '-' (which the command line may take for an option).
bool sum_of_intervals(int count, char *const *arguments, double *total);

#endif  // HALTO_OPERAND_H
