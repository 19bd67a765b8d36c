// halto - the name of the current locale's character encoding.
#include "locale_charset.h"

#include <fcntl.h>
#include <langinfo.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "messages.h"
#include "rpl_fclose.h"
#include "settings.h"

namespace {

// The alias file's entries as read_charset_aliases gives them (null for none), read by the
// first call and kept for good.
bool charset_aliases_read = false;
const char *charset_aliases = nullptr;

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

}  // namespace

char *read_charset_aliases(const char *directory) {
  char *path = alias_file_path(directory);
  if (path == nullptr) return nullptr;

  char *entries = nullptr;
  // O_NONBLOCK: a FIFO in the alias file's place must not wait for a writer; for a regular
  // file it changes nothing.
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (fd >= 0) {
    FILE *stream = fdopen(fd, "r");
    if (stream == nullptr) {
      close(fd);
    } else {
      entries = read_alias_entries(stream);
      rpl_fclose(stream);  // a failed close of a file only read loses nothing
    }
  }
  free(path);
  return entries;
}

const char *lookup_charset_alias(const char *aliases, const char *codeset) {
  for (const char *alias = aliases; alias != nullptr && *alias != '\0';) {
    const char *canonical = alias + strlen(alias) + 1;
    if (strcmp(alias, codeset) == 0 || strcmp(alias, "*") == 0) {
      codeset = canonical;
      break;
    }
    alias = canonical + strlen(canonical) + 1;
  }
  return *codeset != '\0' ? codeset : "ASCII";
}

bool names_encoding(const char *name, const char *expected) {
  for (; *expected != '\0'; ++name, ++expected) {
    char c = *name;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != *expected) return false;
  }
  return *name == '\0';
}

const char *locale_charset() {
  prepare_messages();
  if (!charset_aliases_read) {
    const char *directory = getenv("CHARSETALIASDIR");
    if (directory == nullptr || *directory == '\0') directory = alias_directory_default;
    charset_aliases = read_charset_aliases(directory);
    charset_aliases_read = true;
  }
  const char *codeset = nl_langinfo(CODESET);
  return lookup_charset_alias(charset_aliases, codeset != nullptr ? codeset : "");
}
