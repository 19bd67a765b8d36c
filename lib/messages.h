// halto - the message wrapper: every user-visible text passes through here.
#ifndef HALTO_MESSAGES_H
#define HALTO_MESSAGES_H

/// Marks a text for extraction into the catalogue template without translating it here.
#define gettext_noop(text) text

/// Sets the locale from the environment (setlocale(LC_ALL, "")), binds `domain` to the
/// catalogues under `folder` and makes it the current text domain. errno is left unchanged.
void set_up_messages(const char *domain, const char *folder);

/// The same set-up, done only when the first text is translated, if ever: for a run that may
/// print nothing. Both texts are kept, not copied.
void defer_messages(const char *domain, const char *folder);

/// Returns the catalogue's translation of `text` in the current text domain for LC_MESSAGES,
/// or `text` itself when there is none. The result must not be modified or freed.
__attribute__((format_arg(1))) const char *translate(const char *text);

#endif  // HALTO_MESSAGES_H
