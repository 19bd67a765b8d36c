// halto - allocation that never hands back a null pointer for a nonzero request.
#ifndef HALTO_XALLOC_H
#define HALTO_XALLOC_H

#include <stddef.h>

/// Every function here that cannot satisfy a request ends the process through xalloc_die.
/// Blocks come from malloc and belong to the caller, who frees them with free.

/// Reports "memory exhausted" and exits with failure_status; aborts if that status is 0.
[[noreturn]] void xalloc_die();

void *xmalloc(size_t size);
/// Dies when count * elem_size does not fit in a size_t.
void *xnmalloc(size_t count, size_t elem_size);
char *xcharalloc(size_t count);
/// Frees `block` and returns null when `size` is 0 and `block` is not null.
void *xrealloc(void *block, size_t size);
/// Dies when count * elem_size does not fit in a size_t.
void *xnrealloc(void *block, size_t count, size_t elem_size);
/// Grows `block` to about 1.5 times *count_io + 1 elements (from nothing: 128 bytes' worth,
/// at least one); stores the new count. `elem_size` must be nonzero.
void *x2nrealloc(void *block, size_t *count_io, size_t elem_size);
/// The same growth rule in bytes; from nothing, 128 bytes.
void *x2realloc(void *block, size_t *size_io);
void *xzalloc(size_t size);
void *xcalloc(size_t count, size_t elem_size);
void *xmemdup(const void *source, size_t size);
char *xstrdup(const char *string);

#endif  // HALTO_XALLOC_H
