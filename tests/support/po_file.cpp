// halto tests - the entries of a catalogue's source file (po/*.po, po/toolrack.pot).
#include "po_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

std::string unescaped(const std::string &quoted) {
  std::string text;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] != '\\' || i + 2 >= quoted.size()) {
      text += quoted[i];
      continue;
    }
    char next = quoted[++i];
    text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
  }
  return text;
}

}  // namespace

bool po_entry::translated() const {
  return !msgstr.empty() && std::find(flags.begin(), flags.end(), "fuzzy") == flags.end();
}

std::vector<po_entry> read_po_file(const std::string &path) {
  std::ifstream in(path);
  std::vector<po_entry> entries;
  po_entry entry;
  std::string *field = nullptr;
  int number = 0;
  auto finish = [&] {
    if (!entry.msgid.empty()) entries.push_back(entry);
    entry = po_entry();
    field = nullptr;
  };
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty()) {
      finish();
    } else if (line.rfind("#,", 0) == 0) {
      std::istringstream flags(line.substr(2));
      for (std::string flag; std::getline(flags, flag, ',');)
        entry.flags.push_back(flag.substr(flag.find_first_not_of(' ')));
    } else if (line[0] == '#') {
      continue;  // comments, references and obsolete entries
    } else if (line[0] == '"') {
      if (field != nullptr) *field += unescaped(line);
    } else {
      std::string keyword = line.substr(0, line.find(' '));
      std::string rest = line.substr(keyword.size() + 1);
      if (keyword == "msgid") {
        entry.line = number;
        field = &entry.msgid;
      } else if (keyword.rfind("msgstr", 0) == 0) {
        field = &entry.msgstr;
      } else {
        field = nullptr;
      }
      if (field != nullptr) *field = unescaped(rest);
    }
  }
  finish();
  return entries;
}
