// halto - fseeko that goes straight to the descriptor when the stream buffers nothing.
#include "rpl_fseeko.h"

#include <unistd.h>

int rpl_fseeko(FILE *stream, off_t offset, int whence) {
  bool buffers_empty = stream->_IO_read_end == stream->_IO_read_ptr &&
                       stream->_IO_write_ptr == stream->_IO_write_base &&
                       stream->_IO_save_base == nullptr;
  if (!buffers_empty) return fseeko(stream, offset, whence);

  off_t position = lseek(fileno(stream), offset, whence);
  if (position == -1) return -1;
  stream->_flags &= ~_IO_EOF_SEEN;
  stream->_offset = position;
  return 0;
}
