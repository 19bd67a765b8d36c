// halto tests - what each quoting style does, as the tests and the fuzz target judge its output.
#ifndef HALTO_TESTS_STYLE_PROPERTIES_H
#define HALTO_TESTS_STYLE_PROPERTIES_H

#include "quotearg.h"

/// When a style leaves its outer quotes off.
enum class quotes_left_off { never, always, under_the_omit_bit };

struct style_properties {
  bool shell;                  // a shell word: '...' segments, and $'...' where it escapes
  quotes_left_off left_off;
  bool escapes;                // backslash escapes, in C's form or the shell's $'...'
  bool omit_bit_ends_escapes;  // the omit bit makes it a style without escapes
  quoting_style with_quotes;   // the style it falls back on when the text needs quotes after all
  quoting_style with_quotes_under_omit_bit;
};

/// The properties by style number, literal to custom.
inline constexpr style_properties style_table[] = {
    // literal
    {false, quotes_left_off::never, false, false, quoting_style::literal, quoting_style::literal},
    // shell
    {true, quotes_left_off::always, false, false, quoting_style::shell_always,
     quoting_style::shell_always},
    // shell_always
    {true, quotes_left_off::under_the_omit_bit, false, false, quoting_style::shell_always,
     quoting_style::shell_always},
    // shell_escape
    {true, quotes_left_off::always, true, false, quoting_style::shell_escape_always,
     quoting_style::shell_escape_always},
    // shell_escape_always
    {true, quotes_left_off::under_the_omit_bit, true, true, quoting_style::shell_escape_always,
     quoting_style::shell_always},
    // c
    {false, quotes_left_off::under_the_omit_bit, true, false, quoting_style::c, quoting_style::c},
    // c_maybe
    {false, quotes_left_off::always, true, false, quoting_style::c, quoting_style::c},
    // escape
    {false, quotes_left_off::never, true, false, quoting_style::escape, quoting_style::escape},
    // locale
    {false, quotes_left_off::under_the_omit_bit, true, false, quoting_style::locale,
     quoting_style::locale},
    // clocale
    {false, quotes_left_off::under_the_omit_bit, true, false, quoting_style::clocale,
     quoting_style::clocale},
    // custom
    {false, quotes_left_off::under_the_omit_bit, true, false, quoting_style::custom,
     quoting_style::custom},
};
static_assert(sizeof style_table / sizeof style_table[0] ==
              static_cast<unsigned>(quoting_style::custom) + 1);

inline const style_properties &properties_of(quoting_style style) {
  return style_table[static_cast<int>(style)];
}

inline bool has_omit_bit(int flags) { return (flags & QUOTING_FLAG_OMIT_OUTER_QUOTES) != 0; }

/// Whether `style` is a shell style.
inline bool is_shell_style(quoting_style style) { return properties_of(style).shell; }

/// Whether `style` with `flags` writes backslash escapes.
inline bool escapes_on(quoting_style style, int flags) {
  const style_properties &p = properties_of(style);
  return p.escapes && !(p.omit_bit_ends_escapes && has_omit_bit(flags));
}

/// Whether `style` with `flags` leaves its quotes off where the text needs none.
inline bool omits_quotes(quoting_style style, int flags) {
  const style_properties &p = properties_of(style);
  return p.left_off == quotes_left_off::always ||
         (p.left_off == quotes_left_off::under_the_omit_bit && has_omit_bit(flags));
}

/// Whether the omit bit changes what `style` does; where it does not, one setting shows all.
inline bool omit_bit_counts(quoting_style style) {
  return properties_of(style).left_off == quotes_left_off::under_the_omit_bit;
}

/// The style whose output `style` with `flags` gives when the text needs quotes after all.
inline quoting_style style_with_quotes(quoting_style style, int flags) {
  const style_properties &p = properties_of(style);
  return has_omit_bit(flags) ? p.with_quotes_under_omit_bit : p.with_quotes;
}

#endif  // HALTO_TESTS_STYLE_PROPERTIES_H
