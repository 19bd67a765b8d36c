// halto - number conversion by the rules of the C locale, whatever the process's locale.
#include "c_strtod.h"

#include <locale.h>
#include <stdlib.h>

// Created on first use and kept for the life of the process.
static locale_t c_locale_handle = nullptr;

double c_strtod(const char *text, char **end_out) {
  if (c_locale_handle == nullptr) c_locale_handle = newlocale(LC_ALL_MASK, "C", nullptr);
  if (c_locale_handle == nullptr) {
    if (end_out != nullptr) *end_out = const_cast<char *>(text);
    return 0.0;
  }
  return strtod_l(text, end_out, c_locale_handle);
}
