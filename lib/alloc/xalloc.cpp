// halto - allocation that never hands back a null pointer for a nonzero request.
#include "xalloc.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "error_reporter.h"
#include "failure_status.h"
#include "messages.h"

// Two thirds of SIZE_MAX: a count at or above this over the element size cannot grow by half.
static constexpr size_t growth_limit = SIZE_MAX / 3 * 2;

void xalloc_die() {
  error(failure_status, 0, "%s", translate("memory exhausted"));
  abort();  // reached only when failure_status is 0
}

void *xmalloc(size_t size) {
  void *block = malloc(size);
  if (block == nullptr && size != 0) xalloc_die();
  return block;
}

void *xnmalloc(size_t count, size_t elem_size) {
  size_t size;
  if (__builtin_mul_overflow(count, elem_size, &size)) xalloc_die();
  return xmalloc(size);
}

char *xcharalloc(size_t count) {
  return static_cast<char *>(xmalloc(count));
}

void *xrealloc(void *block, size_t size) {
  if (size == 0 && block != nullptr) {
    free(block);
    return nullptr;
  }
  void *grown = realloc(block, size);
  if (grown == nullptr && size != 0) xalloc_die();
  return grown;
}

void *xnrealloc(void *block, size_t count, size_t elem_size) {
  size_t size;
  if (__builtin_mul_overflow(count, elem_size, &size)) xalloc_die();
  return xrealloc(block, size);
}

void *x2nrealloc(void *block, size_t *count_io, size_t elem_size) {
  size_t count = *count_io;
  if (block == nullptr) {
    if (count == 0) {
      count = 128 / elem_size;
      if (count == 0) count = 1;
    }
  } else {
    if (count >= growth_limit / elem_size) xalloc_die();
    count += count / 2 + 1;
  }
  // A caller-chosen first count may still overflow the product: that is exhaustion too.
  size_t size;
  if (__builtin_mul_overflow(count, elem_size, &size)) xalloc_die();
  *count_io = count;
  return xrealloc(block, size);
}

void *x2realloc(void *block, size_t *size_io) {
  size_t size = *size_io;
  if (block == nullptr) {
    if (size == 0) size = 128;
  } else {
    if (size > growth_limit - 1) xalloc_die();
    size += size / 2 + 1;
  }
  *size_io = size;
  return xrealloc(block, size);
}

void *xzalloc(size_t size) {
  void *block = xmalloc(size);
  if (size != 0) memset(block, 0, size);  // a zero request may give a null block
  return block;
}

void *xcalloc(size_t count, size_t elem_size) {
  void *block = calloc(count, elem_size);
  if (block == nullptr) xalloc_die();
  return block;
}

void *xmemdup(const void *source, size_t size) {
  void *copy = xmalloc(size);
  if (size != 0) memcpy(copy, source, size);
  return copy;
}

char *xstrdup(const char *string) {
  return static_cast<char *>(xmemdup(string, strlen(string) + 1));
}
