// halto tests - checks for the test programs built with the product's C library alone: where
// that is not the system's, GoogleTest and the C++ library it needs are not there.
#ifndef HALTO_TESTS_PLAIN_CHECK_H
#define HALTO_TESTS_PLAIN_CHECK_H

#include <stdio.h>

/// One case of a program: its name and the function that checks it.
struct plain_case {
  const char *name;
  void (*run)();
};

/// Records a failed check, printing where it stands and what it compared.
void plain_check_failed(const char *file, int line, const char *text, long long actual,
                        long long expected);

/// Runs each case of `cases`, printing whether it passed; returns 0 when every case passed,
/// 1 otherwise.
int plain_run_cases(const plain_case *cases, size_t count);

/// The case being run, for messages of the checks.
extern const char *plain_current_case;
/// The row of a table that the case is checking, named in messages; null for none. Each case
/// starts with none.
extern const char *plain_current_detail;

#define PLAIN_CHECK(condition)                                         \
  do {                                                                 \
    if (!(condition)) plain_check_failed(__FILE__, __LINE__, #condition, 0, 1); \
  } while (false)

#define PLAIN_CHECK_EQ(actual, expected)                                               \
  do {                                                                                 \
    long long plain_a = static_cast<long long>(actual);                                \
    long long plain_e = static_cast<long long>(expected);                              \
    if (plain_a != plain_e)                                                            \
      plain_check_failed(__FILE__, __LINE__, #actual " == " #expected, plain_a, plain_e); \
  } while (false)

#endif  // HALTO_TESTS_PLAIN_CHECK_H
