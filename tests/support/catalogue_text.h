// halto tests - the text a catalogue gives for a message, read from the compiled catalogue.
#ifndef HALTO_TESTS_CATALOGUE_TEXT_H
#define HALTO_TESTS_CATALOGUE_TEXT_H

#include <string>
#include <vector>

/// What halto prints for the message `msgid` when its messages are in `locale` (a locale name
/// such as "de_DE.UTF-8"), started with process_options::build_catalogues: the translation in
/// the compiled catalogue such a child reads (this build's, laid over the folder halto reads,
/// or, where they cannot be, whatever that folder holds), or `msgid` itself where that
/// catalogue has none, as for an entry left untranslated or fuzzy, which msgfmt leaves out.
/// The text is as the catalogue holds it, in UTF-8, its directives unfilled.
std::string catalogue_text(const std::string &locale, const std::string &msgid);

/// The same, from the compiled catalogue `path` alone.
std::string catalogue_file_text(const std::string &path, const std::string &msgid);

/// Those of the texts `msgids` that the catalogue for the message locale `locale` leaves in
/// English: texts whose entry in its source, po/LANGUAGE.po, is empty or fuzzy (as after an
/// English text changed, until a translator reviews it), or missing; every one where the
/// package has no catalogue for that locale.
std::vector<std::string> untranslated_texts(const std::string &locale,
                                            const std::vector<std::string> &msgids);

/// Every text of the template, po/toolrack.pot.
std::vector<std::string> template_texts();

#endif  // HALTO_TESTS_CATALOGUE_TEXT_H
