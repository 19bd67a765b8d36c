// halto - fclose that reports a failed flush even when the close succeeds.
#ifndef HALTO_RPL_FCLOSE_H
#define HALTO_RPL_FCLOSE_H

#include <stdio.h>

/// Closes and releases `stream` in every case. Flushes first unless it is reading from a
/// descriptor that cannot seek. Returns 0, or EOF with errno (a failed flush's errno wins).
int rpl_fclose(FILE *stream);

#endif  // HALTO_RPL_FCLOSE_H
