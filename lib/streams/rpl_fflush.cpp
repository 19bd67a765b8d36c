// halto - fflush that also drops pushed-back input of a reading stream.
#include "rpl_fflush.h"

#include "rpl_fseeko.h"
#include "stream_fields.h"

int rpl_fflush(FILE *stream) {
  if (stream == nullptr || !stream_reading(stream)) return fflush(stream);
  // A seek to where the stream stands discards the pushed-back bytes; failing that (a pipe),
  // fflush still does what it can.
  if (stream_in_backup(stream)) rpl_fseeko(stream, 0, SEEK_CUR);
  return fflush(stream);
}
