// halto - the message wrapper: every user-visible text passes through here.
#ifndef HALTO_MESSAGES_H
#define HALTO_MESSAGES_H

/// Marks a text for extraction into the catalogue template without translating it here.
#define gettext_noop(text) text

/// Puts off the process's locale set-up to the first call of prepare_messages(), if ever: a run
/// that prints nothing never pays for loading the locale. The set-up is setlocale(LC_ALL, ""),
/// then binding `domain` to the catalogues under `folder` and making it the current text domain.
/// Both texts are kept, not copied.
void defer_messages(const char *domain, const char *folder);

// The gate's state and its slow path, for the inline test below alone.
extern const char *deferred_text_domain;  // not null while a set-up is put off
void run_deferred_messages();

/// The gate in front of the user's locale: the first call after defer_messages() runs the
/// set-up put off there; any other call only tests one variable, so each reader of the locale
/// passes it on every read. errno is left unchanged, so a failure can be reported with its own
/// errno after the set-up. One thread only.
inline void prepare_messages() {
  if (deferred_text_domain != nullptr) [[unlikely]]
    run_deferred_messages();
}

/// prepare_messages(), then the catalogue's translation of `text` in the current text domain
/// for LC_MESSAGES, or `text` itself when there is none. The result must not be modified or
/// freed.
__attribute__((format_arg(1))) const char *translate(const char *text);

#endif  // HALTO_MESSAGES_H
