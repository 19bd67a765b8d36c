// halto - the name of the current locale's character encoding.
#include "locale_charset.h"

#include <fcntl.h>
#include <langinfo.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "rpl_fclose.h"
#include "settings.h"

namespace {

// Pairs of NUL-terminated strings, alias then canonical name, ended by an empty alias. Null
// until the first call loads it; then the loaded block or the empty table, for good.
const char *charset_alias_table = nullptr;

constexpr char empty_alias_table[] = "";
constexpr char alias_file_name[] = "charset.alias";

// The alias file's path in `directory`, in a block of exactly its size; null without memory.
char *alias_file_path(const char *directory) {
  size_t directory_length = strlen(directory);
  size_t slash = directory_length > 0 && directory[directory_length - 1] == '/' ? 0 : 1;
  char *path = static_cast<char *>(malloc(directory_length + slash + sizeof alias_file_name));
  if (path == nullptr) return nullptr;
  memcpy(path, directory, directory_length);
  if (slash != 0) path[directory_length] = '/';
  memcpy(path + directory_length + slash, alias_file_name, sizeof alias_file_name);
  return path;
}

// Reads the entries of `stream` into one block, ended by an empty alias. Null when the stream
// holds no entry or the block cannot grow; every entry read is then dropped.
char *read_alias_entries(FILE *stream) {
  char *block = nullptr;
  size_t total = 0;
  for (;;) {
    int c = getc(stream);
    if (c == EOF) break;
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (c == '#') {
      do c = getc(stream);
      while (c != EOF && c != '\n');
      if (c == EOF) break;
      continue;
    }
    ungetc(c, stream);
    char alias[50 + 1], canonical[50 + 1];
    if (fscanf(stream, "%50s %50s", alias, canonical) < 2) break;
    size_t alias_length = strlen(alias), canonical_length = strlen(canonical);
    size_t new_total = total + alias_length + canonical_length + 2;
    char *grown = static_cast<char *>(block == nullptr ? malloc(new_total + 1)
                                                       : realloc(block, new_total + 1));
    if (grown == nullptr) {
      free(block);
      return nullptr;
    }
    block = grown;
    memcpy(block + total, alias, alias_length + 1);
    memcpy(block + total + alias_length + 1, canonical, canonical_length + 1);
    total = new_total;
  }
  if (block != nullptr) block[total] = '\0';
  return block;
}

// The alias table from $CHARSETALIASDIR or the default folder; the empty table when the file
// is missing, is a symbolic link, cannot be read or memory runs out.
const char *load_alias_table() {
  const char *directory = getenv("CHARSETALIASDIR");
  if (directory == nullptr || *directory == '\0') directory = alias_directory_default;
  char *path = alias_file_path(directory);
  if (path == nullptr) return empty_alias_table;

  const char *table = empty_alias_table;
  // O_NONBLOCK: a FIFO in the alias file's place must not wait for a writer; for a regular
  // file it changes nothing.
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd >= 0) {
    FILE *stream = fdopen(fd, "r");
    if (stream == nullptr) {
      close(fd);
    } else {
      char *entries = read_alias_entries(stream);
      rpl_fclose(stream);  // a failed close of a file only read loses nothing
      if (entries != nullptr) table = entries;
    }
  }
  free(path);
  return table;
}

}  // namespace

const char *locale_charset() {
  const char *codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) codeset = "";
  if (charset_alias_table == nullptr) charset_alias_table = load_alias_table();

  for (const char *alias = charset_alias_table; *alias != '\0';) {
    const char *canonical = alias + strlen(alias) + 1;
    if (strcmp(alias, codeset) == 0 || strcmp(alias, "*") == 0) {
      codeset = canonical;
      break;
    }
    alias = canonical + strlen(canonical) + 1;
  }
  return *codeset != '\0' ? codeset : "ASCII";
}
