// halto tests - the entries of a catalogue's source file (po/*.po, po/toolrack.pot).
#ifndef HALTO_TESTS_PO_FILE_H
#define HALTO_TESTS_PO_FILE_H

#include <string>
#include <vector>

struct po_entry {
  int line = 0;  // of its msgid
  std::vector<std::string> flags;
  std::string msgid;
  std::string msgstr;

  /// Given a translation that msgfmt compiles: not empty, and not marked fuzzy (a guess of
  /// msgmerge's for a changed text, for a translator to review).
  bool translated() const;
};

/// The live entries of the file at `path`, the header and obsolete entries left out; empty
/// when it cannot be read. Plural forms are not used by this package; msgstr[N] is read like
/// msgstr.
std::vector<po_entry> read_po_file(const std::string &path);

#endif  // HALTO_TESTS_PO_FILE_H
