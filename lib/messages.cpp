// halto - the message wrapper.
#include "messages.h"

#include <errno.h>
#include <libintl.h>
#include <locale.h>

// The set-up that defer_messages put off; null once it has run, or when nothing is put off.
static const char *deferred_domain = nullptr;
static const char *deferred_folder = nullptr;

void set_up_messages(const char *domain, const char *folder) {
  int saved_errno = errno;  // a deferred set-up runs between a failure and its report
  setlocale(LC_ALL, "");
  bindtextdomain(domain, folder);
  textdomain(domain);
  errno = saved_errno;
}

void defer_messages(const char *domain, const char *folder) {
  deferred_domain = domain;
  deferred_folder = folder;
}

const char *translate(const char *text) {
  if (deferred_domain != nullptr) [[unlikely]] {
    const char *domain = deferred_domain;
    deferred_domain = nullptr;
    set_up_messages(domain, deferred_folder);
  }
  return dcgettext(nullptr, text, LC_MESSAGES);
}
