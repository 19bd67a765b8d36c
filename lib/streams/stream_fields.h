// halto - what the stream wrappers and the exit-time check ask of a stream, read from the C
// library's stream record. The one module that knows the record's fields and flag bits, or,
// where the record is private, asks them through <stdio_ext.h>.
#ifndef HALTO_STREAM_FIELDS_H
#define HALTO_STREAM_FIELDS_H

#include <stddef.h>
#include <stdio.h>
#include <sys/types.h>

/// fileno: the stream's descriptor; -1 (errno EBADF) for a stream without one.
int stream_fileno(FILE *stream);
/// __freading: true when the stream can only read or its last operation was a read.
bool stream_reading(const FILE *stream);
/// __fpending: the number of bytes written to the stream and not yet handed to the system.
size_t stream_pending(FILE *stream);
/// ferror: true when the stream's error indicator is set.
bool stream_error_seen(const FILE *stream);
/// True while the stream reads input pushed back by ungetc (its backup area). Where pushed-back
/// bytes go back into the read buffer, true whenever that buffer holds unread bytes.
bool stream_in_backup(const FILE *stream);
/// True when the stream holds no unread input, no unwritten output and no backup area, so
/// that its position is its descriptor's.
bool stream_buffers_empty(const FILE *stream);
/// Records that the descriptor of `stream` now stands at `position`, set past the stream:
/// clears end of file and keeps `position` as the stream's own record of it.
void stream_record_position(FILE *stream, off_t position);

#endif  // HALTO_STREAM_FIELDS_H
