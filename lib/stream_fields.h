// halto - what the exit-time check asks of a stream, read from the C library's stream record.
#ifndef HALTO_STREAM_FIELDS_H
#define HALTO_STREAM_FIELDS_H

#include <stddef.h>
#include <stdio.h>

/// fileno: the stream's descriptor; -1 (errno EBADF) for a stream without one.
int stream_fileno(FILE *stream);
/// __freading: true when the stream can only read or its last operation was a read.
bool stream_reading(const FILE *stream);
/// __fpending: the number of bytes written to the stream and not yet handed to the system.
size_t stream_pending(FILE *stream);

#endif  // HALTO_STREAM_FIELDS_H
