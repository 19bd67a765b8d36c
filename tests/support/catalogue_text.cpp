// halto tests - the text a catalogue gives for a message, read from the compiled catalogue.
#include "catalogue_text.h"

#include <stdint.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "catalogue_view.h"
#include "po_file.h"

namespace {

constexpr uint32_t magic = 0x950412de;

bool is_file(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folders below a catalogue folder that the C library tries for the message locale
// `locale`, in its order: the whole name, the name without its encoding and modifier, and the
// language alone.
std::vector<std::string> language_folders(const std::string &locale) {
  std::vector<std::string> names = {locale};
  const std::string bare = locale.substr(0, locale.find_first_of(".@"));
  if (bare != locale) names.push_back(bare);
  const std::string language = bare.substr(0, bare.find('_'));
  if (language != bare) names.push_back(language);
  return names;
}

}  // namespace

std::string catalogue_file_text(const std::string &path, const std::string &msgid) {
  std::ifstream in(path, std::ios::binary);
  const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (data.size() < 20) return msgid;
  // The file is in the byte order of the machine that compiled it; its first word tells which.
  auto word_at = [&](size_t at, bool big_endian) -> uint32_t {
    uint32_t w = 0;
    for (size_t i = 0; i < 4; ++i)
      w = (w << 8) | static_cast<unsigned char>(data[at + (big_endian ? i : 3 - i)]);
    return w;
  };
  bool big_endian = word_at(0, true) == magic;
  if (!big_endian && word_at(0, false) != magic) return msgid;
  // Offsets are 64-bit here, whatever size_t is: a word past the end of the file reads as
  // UINT32_MAX, which no check below accepts.
  auto word = [&](uint64_t at) -> uint64_t {
    return at + 4 <= data.size() ? word_at(static_cast<size_t>(at), big_endian) : UINT32_MAX;
  };
  const uint64_t count = word(8), originals = word(12), translations = word(16);
  // A string of the table at `table`, entry `i`: its length and offset; empty past the end.
  auto string_at = [&](uint64_t table, uint64_t i, std::string &out) {
    const uint64_t length = word(table + 8 * i), offset = word(table + 8 * i + 4);
    if (offset > data.size() || length > data.size() - offset) return false;
    out = data.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
    return true;
  };
  for (uint64_t i = 0; i < count; ++i) {
    std::string original;
    if (!string_at(originals, i, original)) return msgid;
    if (original != msgid) continue;
    std::string translation;
    if (!string_at(translations, i, translation)) return msgid;
    return translation.substr(0, translation.find('\0'));  // the first form of a plural
  }
  return msgid;
}

std::string catalogue_text(const std::string &locale, const std::string &msgid) {
  // The folders the child sees, the one on top first.
  std::vector<std::string> folders;
  if (!HALTO_CATALOGUES_IN_PLACE && build_catalogues_problem().empty())
    folders.push_back(HALTO_BUILT_LOCALE_DIR);
  folders.push_back(HALTO_BINARY_LOCALE_DIR);
  for (const std::string &language : language_folders(locale)) {
    for (const std::string &folder : folders) {
      const std::string path = folder + "/" + language + "/LC_MESSAGES/toolrack.mo";
      if (is_file(path)) return catalogue_file_text(path, msgid);
    }
  }
  return msgid;
}

std::vector<std::string> untranslated_texts(const std::string &locale,
                                            const std::vector<std::string> &msgids) {
  std::vector<po_entry> entries;
  for (const std::string &language : language_folders(locale)) {
    const std::string path = HALTO_SOURCE_DIR "/po/" + language + ".po";
    if (!is_file(path)) continue;
    entries = read_po_file(path);
    break;
  }
  std::vector<std::string> untranslated;
  for (const std::string &msgid : msgids) {
    auto entry = std::find_if(entries.begin(), entries.end(),
                              [&](const po_entry &e) { return e.msgid == msgid; });
    if (entry == entries.end() || !entry->translated()) untranslated.push_back(msgid);
  }
  return untranslated;
}

std::vector<std::string> template_texts() {
  std::vector<std::string> texts;
  for (const po_entry &entry : read_po_file(HALTO_SOURCE_DIR "/po/toolrack.pot"))
    texts.push_back(entry.msgid);
  return texts;
}
