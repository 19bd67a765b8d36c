// halto - the name of the current locale's character encoding.
#ifndef HALTO_LOCALE_CHARSET_H
#define HALTO_LOCALE_CHARSET_H

/// The encoding name of LC_CTYPE, mapped through the charset alias file (read once per process
/// from $CHARSETALIASDIR or the default folder); "ASCII" when the name is empty. Never null.
/// The result must not be modified or freed. May change errno.
const char *locale_charset();

#endif  // HALTO_LOCALE_CHARSET_H
