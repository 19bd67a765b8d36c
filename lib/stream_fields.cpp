// halto - stream state read from the record itself. Each C-library accessor used instead would
// cost its first caller a run-time symbol lookup, about 850 instructions, at every start (what
// the start binds is checked against tests/scripts/imported_functions.txt).
#include "stream_fields.h"

#include <errno.h>
#include <stdio_ext.h>

// Bits of _flags in the Linux C library's stream record.
static constexpr int no_reads_flag = 0x4;
static constexpr int no_writes_flag = 0x8;
static constexpr int eof_seen_flag = 0x10;
static constexpr int error_seen_flag = 0x20;
static constexpr int in_backup_flag = 0x100;
static constexpr int currently_putting_flag = 0x800;
static constexpr int file_buffer_flag = 0x2000;
static_assert(eof_seen_flag == _IO_EOF_SEEN && error_seen_flag == _IO_ERR_SEEN);

int stream_fileno(FILE *stream) {
  if ((stream->_flags & file_buffer_flag) == 0 || stream->_fileno < 0) {
    errno = EBADF;
    return -1;
  }
  return stream->_fileno;
}

bool stream_reading(const FILE *stream) {
  return (stream->_flags & no_writes_flag) != 0 ||
         ((stream->_flags & (currently_putting_flag | no_reads_flag)) == 0 &&
          stream->_IO_read_base != nullptr);
}

size_t stream_pending(FILE *stream) {
  if (stream->_mode > 0) return __fpending(stream);  // wide streams keep another buffer
  return static_cast<size_t>(stream->_IO_write_ptr - stream->_IO_write_base);
}

bool stream_error_seen(const FILE *stream) {
  return (stream->_flags & error_seen_flag) != 0;
}

bool stream_in_backup(const FILE *stream) {
  return (stream->_flags & in_backup_flag) != 0;
}

bool stream_buffers_empty(const FILE *stream) {
  return stream->_IO_read_end == stream->_IO_read_ptr &&
         stream->_IO_write_ptr == stream->_IO_write_base && stream->_IO_save_base == nullptr;
}

void stream_record_position(FILE *stream, off_t position) {
  stream->_flags &= ~eof_seen_flag;
  stream->_offset = position;
}
