// halto - the name of the current locale's character encoding (placeholder).
#include "locale_charset.h"

#include <langinfo.h>

const char *locale_charset() {
  const char *name = nl_langinfo(CODESET);
  return name != nullptr && *name != '\0' ? name : "ASCII";
}
