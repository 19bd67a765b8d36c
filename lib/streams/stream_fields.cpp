// halto - stream state, read from the stream record itself where the C library's record is
// known, and through <stdio_ext.h> elsewhere. Each C-library accessor used in place of a field
// would cost its first caller a run-time symbol lookup at every start (what one costs, and what
// the start binds, is in tests/scripts/imported_functions.txt).
#include "stream_fields.h"

#include <errno.h>
#include <stdio_ext.h>

#include "c_library.h"

#if HALTO_HAVE_STREAM_RECORD_FIELDS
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

#else
// The record is private here: its state is asked of the C library. The accessors take a
// FILE that they do not change.

int stream_fileno(FILE *stream) {
  return fileno(stream);
}

bool stream_reading(const FILE *stream) {
  return __freading(const_cast<FILE *>(stream)) != 0;
}

size_t stream_pending(FILE *stream) {
  return __fpending(stream);
}

bool stream_error_seen(const FILE *stream) {
  return ferror(const_cast<FILE *>(stream)) != 0;
}

// ungetc puts its bytes back into the read buffer, among the unread ones; only a seek is
// sure to drop them.
bool stream_in_backup(const FILE *stream) {
  return __freadahead(const_cast<FILE *>(stream)) != 0;
}

bool stream_buffers_empty(const FILE *stream) {
  FILE *record = const_cast<FILE *>(stream);
  return __freadahead(record) == 0 && __fpending(record) == 0;
}

// The stream keeps no position of its own but asks its descriptor. A seek of the empty stream
// to where the descriptor stands clears end of file and nothing else, not the error indicator
// as clearerr would; it cannot fail where lseek has just reached `position`.
void stream_record_position(FILE *stream, off_t position) {
  static_cast<void>(fseeko(stream, position, SEEK_SET));
}
#endif
