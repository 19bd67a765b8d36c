// halto - the version banner: name and version, copyright, licence and authors.
#include "version_etc.h"

#include <stdlib.h>

#include "messages.h"
#include "settings.h"

// Names printed by the longest format; a tenth name turns into "and others".
static constexpr size_t most_names = 9;

// Indexed by the number of names, capped at 10. Every format takes at most most_names names.
static constexpr const char *authors_formats[] = {
    nullptr,
    // TRANSLATORS: %s is an author's name.
    gettext_noop("Written by %s.\n"),
    // TRANSLATORS: each %s is an author's name.
    gettext_noop("Written by %s and %s.\n"),
    // TRANSLATORS: each %s is an author's name.
    gettext_noop("Written by %s, %s, and %s.\n"),
    // TRANSLATORS: each %s is an author's name; keep the line breaks where they fit your language.
    gettext_noop("Written by %s, %s, %s,\nand %s.\n"),
    gettext_noop("Written by %s, %s, %s,\n%s, and %s.\n"),
    gettext_noop("Written by %s, %s, %s,\n%s, %s, and %s.\n"),
    gettext_noop("Written by %s, %s, %s,\n%s, %s, %s, and %s.\n"),
    gettext_noop("Written by %s, %s, %s,\n%s, %s, %s, %s,\nand %s.\n"),
    gettext_noop("Written by %s, %s, %s,\n%s, %s, %s, %s,\n%s, and %s.\n"),
    // TRANSLATORS: nine author names follow; more authors exist than are shown.
    gettext_noop("Written by %s, %s, %s,\n%s, %s, %s, %s,\n%s, %s, and others.\n"),
};

void version_etc_arn(FILE *stream, const char *command_name, const char *package,
                     const char *version, const char *const *authors, size_t n_authors) {
  if (command_name != nullptr)
    fprintf(stream, "%s (%s) %s\n", command_name, package, version);
  else
    fprintf(stream, "%s %s\n", package, version);
  // TRANSLATORS: the copyright sign; write "(C)" where the sign cannot be shown.
  fprintf(stream, "Copyright %s %d %s\n", translate("(C)"), copyright_year, copyright_holder);
  fputs_unlocked(translate(licence_notice), stream);
  fputs_unlocked("\n", stream);

  if (n_authors == 0) abort();
  const char *names[most_names] = {};
  size_t shown = n_authors < most_names ? n_authors : most_names;
  for (size_t i = 0; i < shown; ++i) names[i] = authors[i];
  size_t row = n_authors < 10 ? n_authors : 10;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // Each format reads only as many names as it has directives; the rest are ignored.
  fprintf(stream, translate(authors_formats[row]), names[0], names[1], names[2], names[3],
          names[4], names[5], names[6], names[7], names[8]);
#pragma GCC diagnostic pop
}

void version_etc_ar(FILE *stream, const char *command_name, const char *package,
                    const char *version, const char *const *authors) {
  size_t n_authors = 0;
  while (authors[n_authors] != nullptr) ++n_authors;
  version_etc_arn(stream, command_name, package, version, authors, n_authors);
}

void version_etc_va(FILE *stream, const char *command_name, const char *package,
                    const char *version, va_list authors) {
  const char *names[10];
  size_t n_authors = 0;
  while (n_authors < 10) {
    const char *name = va_arg(authors, const char *);
    if (name == nullptr) break;
    names[n_authors++] = name;
  }
  version_etc_arn(stream, command_name, package, version, names, n_authors);
}

void version_etc(FILE *stream, const char *command_name, const char *package,
                 const char *version, ...) {
  va_list authors;
  va_start(authors, version);
  version_etc_va(stream, command_name, package, version, authors);
  va_end(authors);
}

static constexpr char general_help_line[] =
    gettext_noop("General help using Orvane software: <https://orvane.example/help/>\n");
static_assert(text_holds(general_help_line, general_help_page));

void emit_bug_reporting_address() {
  // TRANSLATORS: %s is the e-mail address for bug reports.
  printf(translate("\nReport bugs to: %s\n"), bug_report_address);
  // TRANSLATORS: the first %s is the package's name, the second its web address.
  printf(translate("%s home page: <%s>\n"), package_title, package_home_page);
  fputs_unlocked(translate(general_help_line), stdout);
}
