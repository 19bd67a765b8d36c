// halto tests - a program that quotes through numbered slots, for the slot numbers and
// table growth that halto itself never reaches.
//
// The arguments come in pairs, SLOT TEXT: each TEXT is quoted with quote_n into slot SLOT and
// printed on its own line. Then every result is printed again from the pointer first returned,
// which later growth of the slot table must not have moved. Built and linked like halto, with
// the exit-time check, so it runs out of memory the way halto does.
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include "close_stdout.h"
#include "progname.h"
#include "quotearg.h"

int main(int argc, char **argv) {
  set_program_name(argv[0]);
  setlocale(LC_ALL, "");
  atexit(close_stdout);
  const char *results[64];
  int count = 0;
  for (int i = 1; i + 1 < argc && count < 64; i += 2) {
    results[count] = quote_n(atoi(argv[i]), argv[i + 1]);
    puts(results[count]);
    ++count;
  }
  for (int i = 0; i < count; ++i) puts(results[i]);
  return 0;
}
