// halto tests - the allocation calls of the code under test, counted, and one size made to fail.
#ifndef HALTO_TESTS_ALLOCATION_WRAPS_H
#define HALTO_TESTS_ALLOCATION_WRAPS_H

#include <stddef.h>

// A test program linked with --wrap for malloc, realloc and calloc (halto_wrap_allocation in
// tests/CMakeLists.txt) sends every such call of the code it links here, its own included;
// the C library's own calls and those of the C++ run time are not seen.

/// The calls made so far.
extern size_t allocation_calls;
/// A request of exactly this many bytes (count times size for calloc) fails, giving a null
/// pointer; 0, the start, fails none.
extern size_t failing_allocation_size;
/// The requests failed so far.
extern size_t failed_allocations;

#endif  // HALTO_TESTS_ALLOCATION_WRAPS_H
