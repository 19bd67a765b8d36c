// halto - character sequences of the locale's encoding, as the quoting engine meets them.
#ifndef HALTO_CHAR_SEQUENCE_H
#define HALTO_CHAR_SEQUENCE_H

#include <stddef.h>

/// A character sequence: one character, or in a stateful encoding the characters up to the
/// return to the initial shift state; a byte that begins no character is a sequence of its own.
struct char_sequence {
  size_t length;              // at least 1
  bool printable;             // every character is printable, none is invalid or cut off
  bool shell_special_inside;  // a character's later byte is one of [ \ ^ ` |
};

/// The sequence that begins at input[i], a byte other than NUL, of the `n` bytes at `input`,
/// in the encoding of LC_CTYPE, after the locale's deferred set-up (prepare_messages). Where
/// characters are single bytes it is that byte, printable as isprint says. A character cut off
/// by the end of the input, or by a NUL, runs up to it and is not printable; bytes that no
/// further byte could make a character are invalid instead, and an invalid first byte is a
/// sequence of one unprintable byte. May change errno.
char_sequence char_sequence_at(const unsigned char *input, size_t n, size_t i);

#endif  // HALTO_CHAR_SEQUENCE_H
