// halto tests - checks for the test programs built with the product's C library alone.
#include "plain_check.h"

// Judges each case of a table by whether the shared failure count grew while it ran. A failed
// check only adds to that count and prints; it does not stop the case, which may therefore report
// several failures but counts as one failed case.
const char *plain_current_case = "";
const char *plain_current_detail = nullptr;
static int failures = 0;

void plain_check_failed(const char *file, int line, const char *text, long long actual,
                        long long expected) {
  ++failures;
  fprintf(stderr, "%s:%d: in %s%s%s: failed: %s (got %lld, wanted %lld)\n", file, line,
          plain_current_case, plain_current_detail != nullptr ? ", " : "",
          plain_current_detail != nullptr ? plain_current_detail : "", text, actual, expected);
}

int plain_run_cases(const plain_case *cases, size_t count) {
  int failed_cases = 0;
  for (size_t i = 0; i < count; ++i) {
    plain_current_case = cases[i].name;
    plain_current_detail = nullptr;
    // The count is never reset: 3 before and 5 after means two failed checks in this case.
    int before = failures;
    cases[i].run();
    bool passed = failures == before;
    if (!passed) ++failed_cases;
    printf("%s %s\n", passed ? "passed" : "FAILED", cases[i].name);
    fflush(stdout);
  }
  printf(failed_cases == 0 ? "every case passed\n" : "some cases FAILED\n");
  return failed_cases == 0 ? 0 : 1;
}
