// halto fuzzing - the charset alias file parser, fed each input as the file itself.
//
// Each input is written as charset.alias into a private folder and read from there with
// read_charset_aliases, the step that locale_charset takes once per process; the table must
// then give, in four locales, what a plain reading of the file format gives, and no
// descriptor may be left open.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "locale_charset.h"

namespace {

const char *const locale_names[] = {"C", "C.UTF-8", "zh_CN.GB18030", "zh_TW.BIG5"};
locale_t locale_handles[4];
std::string alias_folder, alias_path;

struct alias_entry {
  std::string alias, canonical;  // as C strings: up to a NUL the file may hold
};

bool is_c_space(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

// A word as "%50s" reads it; false at the end of the input.
bool read_word(const std::string &file, size_t &i, std::string *word) {
  while (i < file.size() && is_c_space(static_cast<unsigned char>(file[i]))) ++i;
  if (i == file.size()) return false;
  size_t start = i;
  while (i < file.size() && i - start < 50 && !is_c_space(static_cast<unsigned char>(file[i])))
    ++i;
  *word = std::string(file, start, i - start).c_str();
  return true;
}

std::vector<alias_entry> read_entries(const std::string &file) {
  std::vector<alias_entry> entries;
  for (size_t i = 0; i < file.size();) {
    char c = file[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      ++i;
    } else if (c == '#') {
      size_t newline = file.find('\n', i);
      if (newline == std::string::npos) break;
      i = newline + 1;
    } else {
      alias_entry entry;
      if (!read_word(file, i, &entry.alias) || !read_word(file, i, &entry.canonical)) break;
      entries.push_back(entry);
    }
  }
  return entries;
}

// The name for `codeset`: the first entry that matches it or is "*"; an empty alias ends the
// table as it is stored.
std::string expected_name(const std::vector<alias_entry> &entries, const std::string &codeset) {
  std::string name = codeset;
  for (const alias_entry &e : entries) {
    if (e.alias.empty()) break;
    if (e.alias == codeset || e.alias == "*") {
      name = e.canonical;
      break;
    }
  }
  return name.empty() ? "ASCII" : name;
}

// The lowest free descriptor: it moves when one is left open.
int lowest_free_descriptor() {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  CHECK(fd >= 0);
  close(fd);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("LOCPATH", HALTO_TEST_LOCALES, 1);
  for (int k = 0; k < 4; ++k) {
    locale_handles[k] = newlocale_kept(LC_ALL_MASK, locale_names[k], nullptr);
    if (locale_handles[k] == nullptr) {
      fprintf(stderr, "no locale %s under %s\n", locale_names[k], HALTO_TEST_LOCALES);
      abort();
    }
  }
  static char folder[] = "/tmp/halto-alias-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr) abort();
  alias_folder = folder;
  alias_path = alias_folder + "/charset.alias";
  atexit([] {
    unlink(alias_path.c_str());
    rmdir(folder);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int fd = open(alias_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  CHECK(fd >= 0);
  CHECK(write(fd, data, size) == static_cast<ssize_t>(size));
  close(fd);
  std::string file(reinterpret_cast<const char *>(data), size);
  std::vector<alias_entry> entries = read_entries(file);

  int free_before = lowest_free_descriptor();
  // The table is read in the C locale, where the words' white space is the C one.
  uselocale(locale_handles[0]);
  char *aliases = read_charset_aliases(alias_folder.c_str());
  CHECK(lowest_free_descriptor() == free_before);
  CHECK((aliases == nullptr) == entries.empty());
  for (locale_t handle : locale_handles) {
    uselocale(handle);
    std::string codeset = nl_langinfo(CODESET);
    const char *name = lookup_charset_alias(aliases, codeset.c_str());
    CHECK(name != nullptr);
    CHECK(expected_name(entries, codeset) == name);
  }
  uselocale(LC_GLOBAL_LOCALE);
  free(aliases);
  return 0;
}
