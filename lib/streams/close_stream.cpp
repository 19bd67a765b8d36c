// halto - close a stream and say whether all that was written to it arrived.
#include "close_stream.h"

#include <errno.h>
#include <stdio.h>

#include "rpl_fclose.h"
#include "stream_fields.h"

int close_stream(FILE *stream) {
  bool output_pending = stream_pending(stream) != 0;
  bool had_error = stream_error_seen(stream);
  bool close_failed = rpl_fclose(stream) != 0;

  if (had_error) {
    if (!close_failed) errno = 0;  // the earlier failure's errno is long gone
    return EOF;
  }
  // A descriptor that was never open loses nothing when nothing was written to it.
  if (close_failed && (output_pending || errno != EBADF)) return EOF;
  return 0;
}
