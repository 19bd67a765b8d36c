// halto tests - what a piece of code writes on one of this process's own standard streams.
#ifndef HALTO_TESTS_CAPTURE_H
#define HALTO_TESTS_CAPTURE_H

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

/// Runs `run` with `stream` (stdout or stderr) sent to a temporary file; returns what it wrote.
template <typename Run>
std::string captured(FILE *stream, Run run) {
  fflush(stream);
  FILE *capture = tmpfile();
  if (capture == nullptr) abort();
  int fd = fileno(stream);
  int saved = dup(fd);
  dup2(fileno(capture), fd);
  run();
  fflush(stream);
  dup2(saved, fd);
  close(saved);
  std::string text;
  rewind(capture);
  for (int c; (c = getc(capture)) != EOF;) text += static_cast<char>(c);
  fclose(capture);
  return text;
}

#endif  // HALTO_TESTS_CAPTURE_H
