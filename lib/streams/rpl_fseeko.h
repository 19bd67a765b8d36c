// halto - fseeko that goes straight to the descriptor when the stream buffers nothing.
#ifndef HALTO_RPL_FSEEKO_H
#define HALTO_RPL_FSEEKO_H

#include <stdio.h>
#include <sys/types.h>

/// fseeko's contract: 0, or -1 with errno. With empty buffers and no pushed-back input, seeks
/// the descriptor, clears end of file and records the new position; on failure the stream is
/// untouched. Reads and writes the C library's stream record without taking its lock.
int rpl_fseeko(FILE *stream, off_t offset, int whence);

#endif  // HALTO_RPL_FSEEKO_H
