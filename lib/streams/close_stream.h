// halto - close a stream and say whether all that was written to it arrived.
#ifndef HALTO_CLOSE_STREAM_H
#define HALTO_CLOSE_STREAM_H

#include <stdio.h>

/// Closes `stream` in every case. Returns 0 when it closed and nothing was lost; EOF otherwise,
/// with errno set, or 0 when the only sign was the stream's error indicator. A descriptor that
/// was never open (EBADF) with nothing pending is not a failure.
int close_stream(FILE *stream);

#endif  // HALTO_CLOSE_STREAM_H
