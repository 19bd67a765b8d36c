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

/// The gate in front of everything that depends on the user's locale: the first call after
/// defer_messages() runs the set-up put off there; any other call does nothing. errno is left
/// unchanged, so a failure can be reported with its own errno after the set-up.
///
/// The gate relies on every such step passing it first, on the one thread:
/// - translate() calls it, so every translated text, and the C library's text for an errno that
///   the error reporter prints after it, is in the user's language;
/// - quote() asks translate() for the quotation marks before it asks anything else of the
///   locale (its character set), so a quoted name follows the locale too;
/// - the command calls it itself before getopt_long() whenever an argument begins with '-',
///   since getopt_long's diagnostics are translated by the C library, not by translate().
/// Numbers are read in a C locale of their own (c_strtod) and never need it.
void prepare_messages();

/// prepare_messages(), then the catalogue's translation of `text` in the current text domain
/// for LC_MESSAGES, or `text` itself when there is none. The result must not be modified or
/// freed.
__attribute__((format_arg(1))) const char *translate(const char *text);

#endif  // HALTO_MESSAGES_H
