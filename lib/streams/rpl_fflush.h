// halto - fflush that also drops pushed-back input of a reading stream.
#ifndef HALTO_RPL_FFLUSH_H
#define HALTO_RPL_FFLUSH_H

#include <stdio.h>

/// fflush's contract; a reading stream holding pushed-back input first seeks to its current
/// position, which discards that input. A null stream flushes every output stream.
int rpl_fflush(FILE *stream);

#endif  // HALTO_RPL_FFLUSH_H
