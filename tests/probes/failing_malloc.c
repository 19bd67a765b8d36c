/* halto tests - an LD_PRELOAD allocator that fails a chosen allocation.
 *
 * Every malloc, calloc and realloc call is counted from 1 and handed to the C library's own
 * allocator, except the one numbered FAILING_MALLOC_NTH, which returns null with ENOMEM; with
 * FAILING_MALLOC_ONWARD set, every later one fails too. When a call is failed for the first
 * time, its number and "\n" are appended to the file named by FAILING_MALLOC_REPORT, so that a
 * run that never reached that number leaves the file as it was. A realloc that only frees
 * (a block and size 0) is passed on and not counted.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void *(*real_malloc)(size_t);
static void *(*real_calloc)(size_t, size_t);
static void *(*real_realloc)(void *, size_t);
static void (*real_free)(void *);

/* dlsym may allocate before the real functions are known; those requests come from here and
 * are never released. Each block is preceded by its size, for realloc. */
static _Alignas(16) unsigned char bootstrap_arena[8192];
static size_t bootstrap_used;
static int resolving;

static unsigned long long calls;
static unsigned long long fail_at;  /* 0: never */
static int fail_onward;
static int reported;
static const char *report_path;

static void *bootstrap_alloc(size_t size) {
  size_t need = (size + 16 + 15) & ~(size_t)15;
  if (need > sizeof bootstrap_arena - bootstrap_used) return NULL;
  unsigned char *block = bootstrap_arena + bootstrap_used;
  bootstrap_used += need;
  memcpy(block, &size, sizeof size);
  return block + 16;
}

static int in_bootstrap_arena(const void *p) {
  uintptr_t address = (uintptr_t)p;
  return address >= (uintptr_t)bootstrap_arena &&
         address < (uintptr_t)(bootstrap_arena + sizeof bootstrap_arena);
}

/* ISO C has no conversion from an object pointer to a function pointer; copy the bytes. */
static void find_next(const char *name, void *function_pointer) {
  void *address = dlsym(RTLD_NEXT, name);
  memcpy(function_pointer, &address, sizeof address);
}

static void resolve(void) {
  resolving = 1;
  find_next("malloc", &real_malloc);
  find_next("calloc", &real_calloc);
  find_next("realloc", &real_realloc);
  find_next("free", &real_free);
  resolving = 0;
  if (!real_malloc || !real_calloc || !real_realloc || !real_free) _exit(120);

  const char *nth = getenv("FAILING_MALLOC_NTH");
  if (nth != NULL) fail_at = strtoull(nth, NULL, 10);
  fail_onward = getenv("FAILING_MALLOC_ONWARD") != NULL;
  report_path = getenv("FAILING_MALLOC_REPORT");
}

/* Counts one call; true when it is to fail. */
static int fail_this_call(void) {
  ++calls;
  if (fail_at == 0 || calls < fail_at || (calls > fail_at && !fail_onward)) return 0;
  if (!reported && report_path != NULL) {
    char line[32];
    int length = snprintf(line, sizeof line, "%llu\n", calls);
    int fd = open(report_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ssize_t ignored = write(fd, line, (size_t)length);
      (void)ignored;
      close(fd);
    }
  }
  reported = 1;
  errno = ENOMEM;
  return 1;
}

void *malloc(size_t size) {
  if (real_malloc == NULL) {
    if (resolving) return bootstrap_alloc(size);
    resolve();
  }
  if (fail_this_call()) return NULL;
  return real_malloc(size);
}

void *calloc(size_t count, size_t size) {
  if (real_calloc == NULL) {
    if (resolving) {
      size_t total;
      if (__builtin_mul_overflow(count, size, &total)) return NULL;
      return bootstrap_alloc(total);  /* the arena is static, hence zero */
    }
    resolve();
  }
  if (fail_this_call()) return NULL;
  return real_calloc(count, size);
}

void *realloc(void *block, size_t size) {
  if (real_realloc == NULL) {
    if (resolving) return NULL;
    resolve();
  }
  if (in_bootstrap_arena(block)) {
    size_t old_size;
    memcpy(&old_size, (unsigned char *)block - 16, sizeof old_size);
    if (fail_this_call()) return NULL;
    void *moved = real_malloc(size);
    if (moved != NULL) memcpy(moved, block, old_size < size ? old_size : size);
    return moved;
  }
  if (block != NULL && size == 0) return real_realloc(block, 0);
  if (fail_this_call()) return NULL;
  return real_realloc(block, size);
}

void free(void *block) {
  if (block == NULL || in_bootstrap_arena(block)) return;
  if (real_free == NULL) resolve();
  real_free(block);
}
