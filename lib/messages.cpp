// halto - the message wrapper.
#include "messages.h"

#include <libintl.h>
#include <locale.h>

const char *translate(const char *text) {
  return dcgettext(nullptr, text, LC_MESSAGES);
}
