// halto tests - the allocation calls of the code under test, counted, and one size made to fail.
#include "allocation_wraps.h"

size_t allocation_calls = 0;
size_t failing_allocation_size = 0;
size_t failed_allocations = 0;

extern "C" {
void *__real_malloc(size_t size);
void *__real_realloc(void *block, size_t size);
void *__real_calloc(size_t count, size_t size);
void *__wrap_malloc(size_t size);
void *__wrap_realloc(void *block, size_t size);
void *__wrap_calloc(size_t count, size_t size);
}

namespace {

// Counts the call; true when it is to fail.
bool counted_and_failing(size_t size) {
  ++allocation_calls;
  if (failing_allocation_size == 0 || size != failing_allocation_size) return false;
  ++failed_allocations;
  return true;
}

}  // namespace

void *__wrap_malloc(size_t size) {
  return counted_and_failing(size) ? nullptr : __real_malloc(size);
}

void *__wrap_realloc(void *block, size_t size) {
  return counted_and_failing(size) ? nullptr : __real_realloc(block, size);
}

void *__wrap_calloc(size_t count, size_t size) {
  // An overflowing product is left to calloc itself, which refuses it.
  size_t bytes = count * size;
  bool overflows = size != 0 && bytes / size != count;
  return !overflows && counted_and_failing(bytes) ? nullptr : __real_calloc(count, size);
}
