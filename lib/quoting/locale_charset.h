// halto - the name of the current locale's character encoding.
#ifndef HALTO_LOCALE_CHARSET_H
#define HALTO_LOCALE_CHARSET_H

/// The encoding name of LC_CTYPE, after the locale's deferred set-up (prepare_messages), mapped
/// through the charset alias file (read once per process from $CHARSETALIASDIR or the default
/// folder); "ASCII" when the name is empty. Never null. The result must not be modified or
/// freed. May change errno.
const char *locale_charset();

/// Reads `directory`/charset.alias: entries of two words, ALIAS and CANONICAL (at most 50 bytes
/// each, more start the next word), apart from blanks, tabs and newlines before an entry and
/// from '#' comments to the end of a line; a lone last word is dropped. Returns them in one
/// malloc'd block that the caller owns: alias and canonical name as strings, pair after pair,
/// ended by an empty alias. Null when the file is missing, is a symbolic link, cannot be read,
/// holds no entry, or memory runs out. May change errno.
char *read_charset_aliases(const char *directory);

/// The encoding name for `codeset` in `aliases` (a block of read_charset_aliases, or null for
/// none): the canonical name of the first entry whose alias is `codeset` or "*", else `codeset`
/// itself; "ASCII" when that is empty. Points into `aliases` or `codeset`, or is static.
const char *lookup_charset_alias(const char *aliases, const char *codeset);

/// Whether the encoding name `name` is `expected`, an upper-case name, with its ASCII letters in
/// either case.
bool names_encoding(const char *name, const char *expected);

#endif  // HALTO_LOCALE_CHARSET_H
