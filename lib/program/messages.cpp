// halto - the message wrapper.
#include "messages.h"

#include <errno.h>
#include <libintl.h>
#include <locale.h>

// The set-up that defer_messages put off; the domain is null once it has run, or when nothing
// is put off.
const char *deferred_text_domain = nullptr;
static const char *deferred_folder = nullptr;

void defer_messages(const char *domain, const char *folder) {
  deferred_text_domain = domain;
  deferred_folder = folder;
}

void run_deferred_messages() {
  const char *domain = deferred_text_domain;
  deferred_text_domain = nullptr;
  int saved_errno = errno;  // the set-up may run between a failure and its report
  setlocale(LC_ALL, "");
  bindtextdomain(domain, deferred_folder);
  textdomain(domain);
  errno = saved_errno;
}

const char *translate(const char *text) {
  prepare_messages();
  return dcgettext(nullptr, text, LC_MESSAGES);
}
