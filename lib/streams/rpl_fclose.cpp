// halto - fclose that reports a failed flush even when the close succeeds.
#include "rpl_fclose.h"

#include <errno.h>
#include <unistd.h>

#include "rpl_fflush.h"
#include "stream_fields.h"

int rpl_fclose(FILE *stream) {
  int fd = stream_fileno(stream);
  if (fd < 0) return fclose(stream);
  // Unread input of a pipe or terminal cannot be given back, so there is nothing to flush.
  if (stream_reading(stream) && lseek(fd, 0, SEEK_CUR) == -1) return fclose(stream);
  if (rpl_fflush(stream) == 0) return fclose(stream);

  int flush_errno = errno;
  int close_result = fclose(stream);
  if (flush_errno == 0) return close_result;
  errno = flush_errno;
  return EOF;
}
