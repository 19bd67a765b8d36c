// halto - fseeko that goes straight to the descriptor when the stream buffers nothing.
#include "rpl_fseeko.h"

#include <unistd.h>

#include "stream_fields.h"

int rpl_fseeko(FILE *stream, off_t offset, int whence) {
  if (!stream_buffers_empty(stream)) return fseeko(stream, offset, whence);

  off_t position = lseek(stream_fileno(stream), offset, whence);
  if (position == -1) return -1;
  stream_record_position(stream, position);
  return 0;
}
