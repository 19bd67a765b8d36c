// halto - quoting of arbitrary bytes for people, shells and C source.
#include "quotearg.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "char_sequence.h"
#include "locale_charset.h"
#include "messages.h"
#include "xalloc.h"

const char *const quoting_style_args[] = {
    "literal", "shell",  "shell-always", "shell-escape", "shell-escape-always", "c", "c-maybe",
    "escape",  "locale", "clocale",      nullptr,
};

const quoting_style quoting_style_vals[] = {
    quoting_style::literal,
    quoting_style::shell,
    quoting_style::shell_always,
    quoting_style::shell_escape,
    quoting_style::shell_escape_always,
    quoting_style::c,
    quoting_style::c_maybe,
    quoting_style::escape,
    quoting_style::locale,
    quoting_style::clocale,
};

quoting_options fallback_quoting_options;

namespace {

// ---------------------------------------------------------------------------------------------
// Quotation marks of the locale.

constexpr char utf8_opening_mark[] = "\xE2\x80\x98";  // U+2018
constexpr char utf8_closing_mark[] = "\xE2\x80\x99";  // U+2019
constexpr char gb18030_opening_mark[] = "\xA1\xAE";   // U+2018
constexpr char gb18030_closing_mark[] = "\xA1\xAF";   // U+2019

// TRANSLATORS: the opening quotation mark around a quoted name, as in `name'. A
// translation sets the mark that your language uses, for example "„" in German.
constexpr char opening_mark_message[] = gettext_noop("`");
// TRANSLATORS: the closing quotation mark around a quoted name, as in `name'. A
// translation sets the mark that your language uses, for example "“" in German.
constexpr char closing_mark_message[] = gettext_noop("'");

// The mark for `message`: the grave accent asks for the opening mark, the apostrophe for the
// closing one. A translation wins; then the encoding decides; ASCII marks are the last resort.
const char *gettext_quote(const char *message, quoting_style style) {
  const char *translation = translate(message);
  if (translation != message) return translation;
  const char *charset = locale_charset();
  bool opening = message[0] == '`';
  if (names_encoding(charset, "UTF-8")) return opening ? utf8_opening_mark : utf8_closing_mark;
  if (names_encoding(charset, "GB18030"))
    return opening ? gb18030_opening_mark : gb18030_closing_mark;
  return style == quoting_style::clocale ? "\"" : "'";
}

// The locale styles quote as the custom style does, with the locale's marks for its quotes:
// where `style` is one of them, it becomes custom and the marks are looked up. A caller that
// runs the engine twice does this first, so that the marks are looked up once.
void custom_with_locale_marks(quoting_style &style, const char *&left_quote,
                              const char *&right_quote) {
  if (style != quoting_style::locale && style != quoting_style::clocale) return;
  left_quote = gettext_quote(opening_mark_message, style);
  right_quote = gettext_quote(closing_mark_message, style);
  style = quoting_style::custom;
}

// ---------------------------------------------------------------------------------------------
// How a style runs a pass.

// A style's working state: the style its byte rules run under (the shell styles run as
// shell_always, c_maybe as c), whether bytes that need it are written as backslash escapes,
// whether the outer quotes are left off (what needs them then ends the pass in the outer-quote
// fallback), and its quotes; an empty closing quote is none.
struct pass_settings {
  quoting_style run_style;
  bool escapes_on;
  bool omitting_quotes;
  const char *opening_quote;
  const char *closing_quote;
};

// The settings of `style` with the omit bit `omit_bit` (QUOTING_FLAG_OMIT_OUTER_QUOTES); the
// custom style's quotes are `left_quote` and `right_quote`. Not for the locale styles, which
// have become custom before.
constexpr pass_settings settings_of(quoting_style style, bool omit_bit,
                                    const char *left_quote, const char *right_quote) {
  using qs = quoting_style;
  switch (style) {
    case qs::literal:
      return {qs::literal, false, false, "", ""};
    case qs::shell:
      return {qs::shell_always, false, true, "'", "'"};
    case qs::shell_always:
      return {qs::shell_always, false, omit_bit, "'", "'"};
    case qs::shell_escape:
      return {qs::shell_always, true, true, "'", "'"};
    case qs::shell_escape_always:
      // With the omit bit it runs as the shell style: escapes off.
      return {qs::shell_always, !omit_bit, omit_bit, "'", "'"};
    case qs::c:
      return {qs::c, true, omit_bit, "\"", "\""};
    case qs::c_maybe:
      return {qs::c, true, true, "\"", "\""};
    case qs::escape:
      return {qs::escape, true, false, "", ""};
    case qs::locale:
    case qs::clocale:
    case qs::custom:
      break;
  }
  return {qs::custom, true, omit_bit, left_quote, right_quote};
}

// Whether a shell reads what `s` leaves unquoted: then every byte that a shell reads specially
// needs the quotes, a character's later bytes and the empty text included.
constexpr bool bare_shell_text(const pass_settings &s) {
  return s.run_style == quoting_style::shell_always && s.omitting_quotes;
}

// Whether the closing quote of `s` is looked for in the input, to be escaped there.
constexpr bool closing_quote_checked(const pass_settings &s) {
  return s.escapes_on && s.run_style != quoting_style::shell_always && s.closing_quote[0] != '\0';
}

// ---------------------------------------------------------------------------------------------
// What each byte does in a pass.

enum class byte_class : unsigned char {
  nul,
  letter_escape,        // \a \b \f \v
  shell_letter_escape,  // \t \n \r: also bring in the quotes of a shell run
  backslash,
  question_mark,
  apostrophe,
  brace,
  hash_or_tilde,
  shell_special,
  safe,
  other,  // the character it begins decides
};

struct byte_class_table {
  byte_class of[256];
};

constexpr byte_class_table make_byte_classes() {
  byte_class_table table{};
  for (byte_class &c : table.of) c = byte_class::other;
  auto assign = [&table](const char *bytes, byte_class c) {
    for (; *bytes != '\0'; ++bytes) table.of[static_cast<unsigned char>(*bytes)] = c;
  };
  table.of[0] = byte_class::nul;
  assign("\a\b\f\v", byte_class::letter_escape);
  assign("\t\n\r", byte_class::shell_letter_escape);
  assign("\\", byte_class::backslash);
  assign("?", byte_class::question_mark);
  assign("'", byte_class::apostrophe);
  assign("{}", byte_class::brace);
  assign("#~", byte_class::hash_or_tilde);
  assign(" !\"$&()*;<=>[^`|", byte_class::shell_special);
  assign("%+,-./0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ]_abcdefghijklmnopqrstuvwxyz",
         byte_class::safe);
  return table;
}

constexpr byte_class_table byte_classes = make_byte_classes();

// What a pass does with a byte where it stands. Every escape, and every action that may write
// one, ends a pass that leaves its quotes off (put_needing_quotes).
enum class action : unsigned char {
  copy,                              // the byte as it is
  escape,                            // a backslash, then the byte's escape letter or the byte
  octal_escape,                      // a backslash and the byte's three octal digits
  nul_escape,                        // \0, or \000 where a digit follows
  drop,                              // nothing: a NUL left out
  shell_apostrophe,                  // '\'' in a shell run
  needs_quotes,                      // the pass ends in the outer-quote fallback
  brace,                             // needs the quotes alone or before a later '}'; else copied
  first_special,                     // needs the quotes as the first byte; else copied
  trigraph,                          // breaks a C trigraph that begins here; else copied
  trigraph_or_escape,                // the same, but escaped where no trigraph begins
  closing_quote,                     // escaped where the closing quote begins here; else copied
  sequence,                          // the character it begins decides; a byte alone is copied
  sequence_or_escape,                // the same, but a byte alone is escaped
  closing_quote_sequence,            // a sequence, after a backslash where the closing quote
                                     // begins here
  closing_quote_sequence_or_escape,  // the same, but a byte alone is escaped
};

// The letters and digits that begin another escape after a backslash in C or C++: the
// standard ones, "e" and "E" for the escape character, and "o" and "N", the first letters of
// "\o{...}" (octal) and "\N{...}" (a character's name), which newer compilers read in every
// dialect and reject without the brace.
constexpr bool forms_other_escape(unsigned char b) {
  for (const char *c = "abefnortuUvxEN01234567"; *c != '\0'; ++c)
    if (b == static_cast<unsigned char>(*c)) return true;
  return false;
}

// The rule of byte `b` in a pass of `s` with `flags`; `in_set` tells whether the call's extra
// escape set holds it. Beyond the style and the omit bit, the call changes the rules of NUL
// (QUOTING_FLAG_OMIT_NULS), '?' (QUOTING_FLAG_BREAK_TRIGRAPHS), the backslash and a custom
// closing quote's first byte, and those of the set's bytes: pass_rules works them out again.
constexpr action rule_of(unsigned char b, const pass_settings &s, int flags, bool in_set) {
  const bool shell_run = s.run_style == quoting_style::shell_always;
  const bool bare = bare_shell_text(s);
  const bool e = s.escapes_on;
  // The escape set counts where bytes are escaped outside a shell run, and where quotes are
  // left off (a byte of it then brings them in).
  const bool escaped_alone = in_set && ((e && !shell_run) || s.omitting_quotes);
  // A byte of the set whose backslash form would read as another byte gets its octal escape.
  if (escaped_alone && forms_other_escape(b)) return action::octal_escape;
  const action alone = escaped_alone ? action::escape : action::copy;
  action act = alone;
  switch (byte_classes.of[b]) {
    case byte_class::nul:
      act = e                                        ? action::nul_escape
            : (flags & QUOTING_FLAG_OMIT_NULS) != 0 ? action::drop
                                                     : alone;
      break;
    case byte_class::shell_letter_escape:
      act = bare ? action::needs_quotes : e ? action::escape : alone;
      break;
    case byte_class::letter_escape:
      act = e ? action::escape : alone;
      break;
    case byte_class::backslash:
      // Never escaped in a shell run; a single backslash is safe where quotes are left off.
      if (shell_run)
        act = bare ? action::needs_quotes : action::copy;
      else if (e && s.omitting_quotes && s.closing_quote[0] != '\0')
        act = action::copy;
      else if (e)
        act = action::escape;
      break;
    case byte_class::question_mark:
      if (bare)
        act = action::needs_quotes;
      else if (s.run_style == quoting_style::c && (flags & QUOTING_FLAG_BREAK_TRIGRAPHS) != 0)
        act = escaped_alone ? action::trigraph_or_escape : action::trigraph;
      break;
    case byte_class::apostrophe:
      if (shell_run) act = bare ? action::needs_quotes : action::shell_apostrophe;
      break;
    case byte_class::brace:
      // An escaped brace ends a bare pass wherever it stands.
      if (bare && !escaped_alone) act = action::brace;
      break;
    case byte_class::hash_or_tilde:
      if (bare && !escaped_alone) act = action::first_special;
      break;
    case byte_class::shell_special:
      if (bare) act = action::needs_quotes;
      break;
    case byte_class::safe:
      break;
    case byte_class::other:
      act = escaped_alone ? action::sequence_or_escape : action::sequence;
      break;
  }
  if (closing_quote_checked(s) && b == static_cast<unsigned char>(s.closing_quote[0])) {
    // A byte of the set is escaped there as elsewhere.
    if (act == action::copy) act = action::closing_quote;
    if (act == action::sequence) act = action::closing_quote_sequence;
    if (act == action::sequence_or_escape) act = action::closing_quote_sequence_or_escape;
  }
  return act;
}

// The rules of every byte value in a pass.
struct rule_table {
  action of[256];
};

// The styles with tables of their own, in enumeration order; the locale styles run as custom.
constexpr quoting_style table_styles[] = {
    quoting_style::literal,      quoting_style::shell,   quoting_style::shell_always,
    quoting_style::shell_escape, quoting_style::shell_escape_always,
    quoting_style::c,            quoting_style::c_maybe, quoting_style::escape,
    quoting_style::custom,
};
constexpr size_t table_style_count = sizeof table_styles / sizeof table_styles[0];

constexpr bool table_styles_follow_the_enumeration() {
  for (size_t k = 0; k + 1 < table_style_count; ++k)
    if (static_cast<size_t>(table_styles[k]) != k) return false;
  return table_styles[table_style_count - 1] == quoting_style::custom;
}
static_assert(table_styles_follow_the_enumeration());

struct style_tables {
  rule_table of[table_style_count][2];  // [style][omit bit]
};

// Each style's rules, with the omit bit and without, for a call with no other flag, no escape
// set and no custom quotes.
constexpr style_tables make_style_tables() {
  style_tables tables{};
  for (size_t k = 0; k < table_style_count; ++k)
    for (int omit_bit = 0; omit_bit < 2; ++omit_bit) {
      const pass_settings s = settings_of(table_styles[k], omit_bit != 0, "", "");
      for (int b = 0; b < 256; ++b)
        tables.of[k][omit_bit].of[b] = rule_of(static_cast<unsigned char>(b), s, 0, false);
    }
  return tables;
}

constexpr style_tables style_rules = make_style_tables();

// The rules of a pass of `s` in `style`, not a locale style, with `flags` and `escaped_chars`:
// the style's table, with the bytes that the call changes worked out again.
void pass_rules(rule_table &rules, quoting_style style, const pass_settings &s, int flags,
                const uint32_t *escaped_chars) {
  const size_t k = style == quoting_style::custom ? table_style_count - 1
                                                  : static_cast<size_t>(style);
  rules = style_rules.of[k][(flags & QUOTING_FLAG_OMIT_OUTER_QUOTES) != 0];
  const unsigned char changed[] = {'\0', '?', '\\',
                                   static_cast<unsigned char>(s.closing_quote[0])};
  for (unsigned char b : changed) rules.of[b] = rule_of(b, s, flags, false);
  for (int word = 0; escaped_chars != nullptr && word < 8; ++word)
    for (int bit = 0; escaped_chars[word] != 0 && bit < 32; ++bit)
      if (((escaped_chars[word] >> bit) & 1) != 0) {
        const auto b = static_cast<unsigned char>(word * 32 + bit);
        rules.of[b] = rule_of(b, s, flags, true);
      }
}

// ---------------------------------------------------------------------------------------------
// The output: every byte is counted, and stored while it fits.

struct output {
  char *out;
  size_t out_size;
  size_t length;  // bytes produced so far, stored or not
  bool dollar_segment_open;
};

// Counts byte `c` and stores it if it fits: the one place that writes into `out`.
void put(output &o, char c) {
  if (o.length < o.out_size) o.out[o.length] = c;
  ++o.length;
}

void put_text(output &o, const char *text) {
  for (; *text != '\0'; ++text) put(o, *text);
}

// A byte written as it is: first the two apostrophes that end an open dollar segment, the
// first ending it and the second reopening plain single quotes.
void put_plain(output &o, unsigned char b) {
  if (o.dollar_segment_open) put_text(o, "''");
  o.dollar_segment_open = false;
  put(o, static_cast<char>(b));
}

// ---------------------------------------------------------------------------------------------
// One pass.

struct quoting_pass {
  const unsigned char *input;
  size_t input_size;  // measured: never SIZE_MAX
  rule_table rules;
  bool shell_run;             // escapes stand in dollar segments
  bool escapes_on;            // unprintable characters are written as octal escapes
  bool omitting_quotes;       // the outer quotes are left off
  bool bare_shell_text;       // a character's later byte special to a shell needs the quotes
  const char *closing_quote;  // found where a byte's action says so
  size_t closing_quote_length;
  size_t after_last_closing_brace;  // 0 for no '}'; SIZE_MAX until a '{' asks
};

// Writes `text`, which only quoted text can hold: false, writing nothing, where the pass leaves
// its quotes off, which then ends in the outer-quote fallback.
bool put_needing_quotes(const quoting_pass &p, output &o, const char *text) {
  if (p.omitting_quotes) return false;
  put_text(o, text);
  return true;
}

// The backslash of an escape; in a shell run, a dollar segment is opened first if none is.
// False where the pass leaves its quotes off.
bool begin_escape(const quoting_pass &p, output &o) {
  const bool open_segment = p.shell_run && !o.dollar_segment_open;
  if (!put_needing_quotes(p, o, open_segment ? "'$'\\" : "\\")) return false;
  o.dollar_segment_open = p.shell_run;
  return true;
}

// What follows the backslash of an escape of `b`: its letter, or the byte itself.
char escape_text(unsigned char b) {
  const char *letters = "abfvtnr";
  for (const char *c = "\a\b\f\v\t\n\r"; *c != '\0'; ++c, ++letters)
    if (b == static_cast<unsigned char>(*c)) return *letters;
  return static_cast<char>(b);
}

bool put_escape(const quoting_pass &p, output &o, unsigned char b) {
  if (!begin_escape(p, o)) return false;
  put(o, escape_text(b));
  return true;
}

bool put_octal_escape(const quoting_pass &p, output &o, unsigned char b) {
  if (!begin_escape(p, o)) return false;
  put(o, static_cast<char>('0' + (b >> 6)));
  put(o, static_cast<char>('0' + ((b >> 3) & 7)));
  put(o, static_cast<char>('0' + (b & 7)));
  return true;
}

// A byte standing for itself: escaped, or written as it is.
bool put_alone(const quoting_pass &p, output &o, unsigned char b, bool escaped) {
  if (escaped) return put_escape(p, o, b);
  put_plain(o, b);
  return true;
}

// A NUL at `i`: \0, or \000 where the digit after it would otherwise be read into the escape,
// which cannot happen in a shell's dollar segment. One escape, whatever the escape set holds.
bool put_nul_escape(const quoting_pass &p, output &o, size_t i) {
  if (!begin_escape(p, o)) return false;
  const bool digit_follows =
      i + 1 < p.input_size && p.input[i + 1] >= '0' && p.input[i + 1] <= '9';
  put_text(o, digit_follows && !p.shell_run ? "000" : "0");
  return true;
}

// Whether a C trigraph begins at `i`: two question marks and one of ! ' ( ) - / < = >.
bool trigraph_at(const quoting_pass &p, size_t i) {
  if (i + 2 >= p.input_size || p.input[i + 1] != '?') return false;
  for (const char *c = "!'()-/<=>"; *c != '\0'; ++c)
    if (p.input[i + 2] == static_cast<unsigned char>(*c)) return true;
  return false;
}

// Whether the brace at `i` is special to a shell: a brace alone is, and bash reads {a,b} and
// x{1..3} as several words, so a '{' with a '}' anywhere after it is too.
bool brace_needs_quotes(quoting_pass &p, size_t i) {
  if (p.input_size == 1) return true;
  if (p.input[i] != '{') return false;
  if (p.after_last_closing_brace == SIZE_MAX) {
    size_t k = p.input_size;
    while (k > 0 && p.input[k - 1] != '}') --k;
    p.after_last_closing_brace = k;
  }
  return p.after_last_closing_brace > i + 1;
}

bool closing_quote_at(const quoting_pass &p, size_t i) {
  return p.input_size - i >= p.closing_quote_length &&
         memcmp(p.input + i, p.closing_quote, p.closing_quote_length) == 0;
}

// The character sequence at `i`, whose first byte is escaped where it stands alone when
// `escaped_alone`; `closing_quote_here` when the closing quote begins at `i`. Sets `next` to
// the position after it; false for the outer-quote fallback.
bool put_sequence(const quoting_pass &p, output &o, size_t i, bool escaped_alone,
                  bool closing_quote_here, size_t &next) {
  const char_sequence s = char_sequence_at(p.input, p.input_size, i);
  next = i + s.length;
  if (p.escapes_on && !s.printable) {
    for (size_t k = i; k < next; ++k)
      if (!put_octal_escape(p, o, p.input[k])) return false;
    return true;
  }
  if (s.length == 1) return put_alone(p, o, p.input[i], escaped_alone || closing_quote_here);
  if (p.bare_shell_text && s.shell_special_inside) return false;
  // A character is copied whole, with a backslash before it where it begins the closing quote.
  if (closing_quote_here && !begin_escape(p, o)) return false;
  for (size_t k = i; k < next; ++k) put_plain(o, p.input[k]);
  return true;
}

// Carries out the rules of `p` over its input; false when the pass ends in the outer-quote
// fallback.
bool apply_rules(quoting_pass &p, output &o) {
  size_t i = 0;
  while (i < p.input_size) {
    const unsigned char b = p.input[i];
    const action act = p.rules.of[b];
    size_t next = i + 1;
    bool written = true;
    switch (act) {
      case action::copy:
        put_plain(o, b);
        break;
      case action::escape:
        written = put_escape(p, o, b);
        break;
      case action::octal_escape:
        written = put_octal_escape(p, o, b);
        break;
      case action::nul_escape:
        written = put_nul_escape(p, o, i);
        break;
      case action::drop:
        break;
      case action::shell_apostrophe:
        // Its first apostrophe ends whatever segment is open.
        put_text(o, "'\\''");
        o.dollar_segment_open = false;
        break;
      case action::needs_quotes:
        written = false;
        break;
      case action::brace:
        written = !brace_needs_quotes(p, i);
        if (written) put_plain(o, b);
        break;
      case action::first_special:
        written = i != 0;
        if (written) put_plain(o, b);
        break;
      case action::trigraph:
      case action::trigraph_or_escape:
        // The third byte follows its own rule.
        if (trigraph_at(p, i)) {
          written = put_needing_quotes(p, o, "?\"\"?");
          next = i + 2;
        } else {
          written = put_alone(p, o, b, act == action::trigraph_or_escape);
        }
        break;
      case action::closing_quote:
        written = put_alone(p, o, b, closing_quote_at(p, i));
        break;
      case action::sequence:
      case action::sequence_or_escape:
        written = put_sequence(p, o, i, act == action::sequence_or_escape, false, next);
        break;
      case action::closing_quote_sequence:
      case action::closing_quote_sequence_or_escape:
        written = put_sequence(p, o, i, act == action::closing_quote_sequence_or_escape,
                               closing_quote_at(p, i), next);
        break;
    }
    if (!written) return false;
    i = next;
  }
  return true;
}

// One pass over `input_size` bytes of `input` (measured) in `style`, not a locale style, into
// `out`; sets `length` to the length, and returns false when the pass ends in the outer-quote
// fallback instead.
bool quote_pass(char *out, size_t out_size, const unsigned char *input, size_t input_size,
                quoting_style style, int flags, const uint32_t *escaped_chars,
                const char *left_quote, const char *right_quote, size_t &length) {
  const pass_settings s =
      settings_of(style, (flags & QUOTING_FLAG_OMIT_OUTER_QUOTES) != 0, left_quote, right_quote);
  quoting_pass p;
  p.input = input;
  p.input_size = input_size;
  pass_rules(p.rules, style, s, flags, escaped_chars);
  p.shell_run = s.run_style == quoting_style::shell_always;
  p.escapes_on = s.escapes_on;
  p.omitting_quotes = s.omitting_quotes;
  p.bare_shell_text = bare_shell_text(s);
  p.closing_quote = s.closing_quote;
  p.closing_quote_length = strlen(s.closing_quote);
  p.after_last_closing_brace = SIZE_MAX;

  output o = {out, out_size, 0, false};
  if (!s.omitting_quotes) put_text(o, s.opening_quote);
  if (!apply_rules(p, o)) return false;
  if (p.bare_shell_text && o.length == 0) return false;  // a shell reads no text as no word
  if (!s.omitting_quotes) put_text(o, s.closing_quote);
  length = o.length;
  put(o, '\0');  // stored where it fits, not counted
  return true;
}

// Quotes `input_size` bytes of `input` (SIZE_MAX: up to its NUL) in `style` into `out`, storing
// at most `out_size` bytes and the NUL only when it fits; returns the full length. Allocates
// nothing. A style outside the enumeration aborts.
size_t quotearg_buffer_restyled(char *out, size_t out_size, const char *input, size_t input_size,
                                quoting_style style, int flags, const uint32_t *escaped_chars,
                                const char *left_quote, const char *right_quote) {
  if (static_cast<unsigned>(style) > static_cast<unsigned>(quoting_style::custom)) abort();
  // Measured once, up front: every rule then sees the length, and so does a rerun.
  if (input_size == SIZE_MAX) input_size = strlen(input);
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(input);
  custom_with_locale_marks(style, left_quote, right_quote);
  size_t length;
  if (quote_pass(out, out_size, bytes, input_size, style, flags, escaped_chars, left_quote,
                 right_quote, length))
    return length;
  // The outer-quote fallback: a rerun that writes its quotes, so it never falls back, from the
  // start of `out` again, with the escape set dropped.
  const pass_settings s =
      settings_of(style, (flags & QUOTING_FLAG_OMIT_OUTER_QUOTES) != 0, left_quote, right_quote);
  const quoting_style rerun_style = s.escapes_on && s.run_style == quoting_style::shell_always
                                        ? quoting_style::shell_escape_always
                                        : s.run_style;
  quote_pass(out, out_size, bytes, input_size, rerun_style, flags & ~QUOTING_FLAG_OMIT_OUTER_QUOTES,
             nullptr, left_quote, right_quote, length);
  return length;
}

// ---------------------------------------------------------------------------------------------
// Options and slots.

// The options of quote and its relatives: the locale's marks with backslash escapes.
const quoting_options diagnostic_quoting_options = {quoting_style::locale, 0, {}, nullptr, nullptr};

struct quote_slot {
  size_t capacity;  // 0 for an empty slot
  char *buffer;     // null for an empty slot
};

char initial_slot_buffer[256];
quote_slot initial_slot = {sizeof initial_slot_buffer, initial_slot_buffer};
quote_slot *quote_slot_table = &initial_slot;
// A size_t, so that one more than the highest slot number, INT_MAX, is still a count.
size_t quote_slot_count = 1;

quoting_options *options_or_fallback(quoting_options *opts) {
  return opts != nullptr ? opts : &fallback_quoting_options;
}

const quoting_options *options_or_fallback(const quoting_options *opts) {
  return opts != nullptr ? opts : &fallback_quoting_options;
}

// Makes slot numbers up to `slot` usable; the new slots are empty.
void grow_slot_table(size_t slot) {
  size_t count = slot + 1;
  bool still_static = quote_slot_table == &initial_slot;
  quote_slot *table = static_cast<quote_slot *>(
      xnrealloc(still_static ? nullptr : quote_slot_table, count, sizeof *table));
  if (still_static) table[0] = initial_slot;
  for (size_t k = quote_slot_count; k < count; ++k) table[k] = quote_slot{0, nullptr};
  quote_slot_table = table;
  quote_slot_count = count;
}

// Quotes into slot `slot_index` and returns its buffer; NUL bytes are dropped where escapes do
// not show them. Keeps errno; a negative slot aborts.
char *quotearg_n_options(int slot_index, const char *input, size_t input_size,
                         const quoting_options *opts) {
  int saved_errno = errno;
  if (slot_index < 0) abort();
  size_t slot = static_cast<size_t>(slot_index);
  if (slot >= quote_slot_count) grow_slot_table(slot);

  quote_slot &s = quote_slot_table[slot];
  int flags = opts->flags | QUOTING_FLAG_OMIT_NULS;
  quoting_style style = opts->style;
  const char *left_quote = opts->left_quote, *right_quote = opts->right_quote;
  custom_with_locale_marks(style, left_quote, right_quote);
  size_t length = quotearg_buffer_restyled(s.buffer, s.capacity, input, input_size, style, flags,
                                           opts->escaped_chars, left_quote, right_quote);
  if (length >= s.capacity) {
    s.capacity = length + 1;
    if (s.buffer != initial_slot_buffer) free(s.buffer);
    s.buffer = xcharalloc(s.capacity);
    quotearg_buffer_restyled(s.buffer, s.capacity, input, input_size, style, flags,
                             opts->escaped_chars, left_quote, right_quote);
  }
  errno = saved_errno;
  return s.buffer;
}

// The record of the entry points that take a style: that style and nothing else.
quoting_options options_from_style(quoting_style style) {
  if (style == quoting_style::custom) abort();
  quoting_options options{};
  options.style = style;
  return options;
}

quoting_options fallback_with_char(char byte) {
  quoting_options options = fallback_quoting_options;
  set_char_quoting(&options, byte, 1);
  return options;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Accessors.

quoting_options *clone_quoting_options(const quoting_options *opts) {
  int saved_errno = errno;
  void *copy = xmemdup(options_or_fallback(opts), sizeof *opts);
  errno = saved_errno;
  return static_cast<quoting_options *>(copy);
}

quoting_style get_quoting_style(const quoting_options *opts) {
  return options_or_fallback(opts)->style;
}

void set_quoting_style(quoting_options *opts, quoting_style style) {
  options_or_fallback(opts)->style = style;
}

int set_char_quoting(quoting_options *opts, char byte, int setting) {
  unsigned char b = static_cast<unsigned char>(byte);
  uint32_t &word = options_or_fallback(opts)->escaped_chars[b / 32];
  unsigned shift = b % 32;
  uint32_t old_bit = (word >> shift) & 1;
  word ^= (old_bit ^ static_cast<uint32_t>(setting & 1)) << shift;
  return static_cast<int>(old_bit);
}

int set_quoting_flags(quoting_options *opts, int new_flags) {
  quoting_options *options = options_or_fallback(opts);
  int old_flags = options->flags;
  options->flags = new_flags;
  return old_flags;
}

void set_custom_quoting(quoting_options *opts, const char *opening, const char *closing) {
  if (opening == nullptr || closing == nullptr) abort();
  quoting_options *options = options_or_fallback(opts);
  options->style = quoting_style::custom;
  options->left_quote = opening;
  options->right_quote = closing;
}

// ---------------------------------------------------------------------------------------------
// Quoting into the caller's memory or a new allocation.

size_t quotearg_buffer(char *out, size_t out_size, const char *input, size_t input_size,
                       const quoting_options *opts) {
  const quoting_options *options = options_or_fallback(opts);
  int saved_errno = errno;
  size_t length =
      quotearg_buffer_restyled(out, out_size, input, input_size, options->style, options->flags,
                               options->escaped_chars, options->left_quote, options->right_quote);
  errno = saved_errno;
  return length;
}

char *quotearg_alloc_mem(const char *input, size_t input_size, size_t *length_out,
                         const quoting_options *opts) {
  const quoting_options *options = options_or_fallback(opts);
  int saved_errno = errno;
  int flags = options->flags | (length_out == nullptr ? QUOTING_FLAG_OMIT_NULS : 0);
  quoting_style style = options->style;
  const char *left_quote = options->left_quote, *right_quote = options->right_quote;
  custom_with_locale_marks(style, left_quote, right_quote);
  size_t length = quotearg_buffer_restyled(nullptr, 0, input, input_size, style, flags,
                                           options->escaped_chars, left_quote, right_quote);
  char *block = xcharalloc(length + 1);
  quotearg_buffer_restyled(block, length + 1, input, input_size, style, flags,
                           options->escaped_chars, left_quote, right_quote);
  errno = saved_errno;
  if (length_out != nullptr) *length_out = length;
  return block;
}

char *quotearg_alloc(const char *input, size_t input_size, const quoting_options *opts) {
  return quotearg_alloc_mem(input, input_size, nullptr, opts);
}

// ---------------------------------------------------------------------------------------------
// The slot entry points.

void quotearg_free() {
  for (size_t k = 1; k < quote_slot_count; ++k) free(quote_slot_table[k].buffer);
  if (quote_slot_table[0].buffer != initial_slot_buffer) free(quote_slot_table[0].buffer);
  if (quote_slot_table != &initial_slot) free(quote_slot_table);
  initial_slot = quote_slot{sizeof initial_slot_buffer, initial_slot_buffer};
  quote_slot_table = &initial_slot;
  quote_slot_count = 1;
}

char *quotearg_n(int slot_index, const char *input) {
  return quotearg_n_options(slot_index, input, SIZE_MAX, &fallback_quoting_options);
}

char *quotearg_n_mem(int slot_index, const char *input, size_t input_size) {
  return quotearg_n_options(slot_index, input, input_size, &fallback_quoting_options);
}

char *quotearg(const char *input) {
  return quotearg_n(0, input);
}

char *quotearg_mem(const char *input, size_t input_size) {
  return quotearg_n_mem(0, input, input_size);
}

char *quotearg_n_style(int slot_index, quoting_style style, const char *input) {
  quoting_options options = options_from_style(style);
  return quotearg_n_options(slot_index, input, SIZE_MAX, &options);
}

char *quotearg_n_style_mem(int slot_index, quoting_style style, const char *input,
                           size_t input_size) {
  quoting_options options = options_from_style(style);
  return quotearg_n_options(slot_index, input, input_size, &options);
}

char *quotearg_style(quoting_style style, const char *input) {
  return quotearg_n_style(0, style, input);
}

char *quotearg_style_mem(quoting_style style, const char *input, size_t input_size) {
  return quotearg_n_style_mem(0, style, input, input_size);
}

char *quotearg_char_mem(const char *input, size_t input_size, char byte) {
  quoting_options options = fallback_with_char(byte);
  return quotearg_n_options(0, input, input_size, &options);
}

char *quotearg_char(const char *input, char byte) {
  return quotearg_char_mem(input, SIZE_MAX, byte);
}

char *quotearg_colon(const char *input) {
  return quotearg_char(input, ':');
}

char *quotearg_colon_mem(const char *input, size_t input_size) {
  return quotearg_char_mem(input, input_size, ':');
}

char *quotearg_n_style_colon(int slot_index, quoting_style style, const char *input) {
  quoting_options options = options_from_style(style);
  set_char_quoting(&options, ':', 1);
  return quotearg_n_options(slot_index, input, SIZE_MAX, &options);
}

char *quotearg_n_custom_mem(int slot_index, const char *opening, const char *closing,
                            const char *input, size_t input_size) {
  quoting_options options = fallback_quoting_options;
  set_custom_quoting(&options, opening, closing);
  return quotearg_n_options(slot_index, input, input_size, &options);
}

char *quotearg_n_custom(int slot_index, const char *opening, const char *closing,
                        const char *input) {
  return quotearg_n_custom_mem(slot_index, opening, closing, input, SIZE_MAX);
}

char *quotearg_custom(const char *opening, const char *closing, const char *input) {
  return quotearg_n_custom(0, opening, closing, input);
}

char *quotearg_custom_mem(const char *opening, const char *closing, const char *input,
                          size_t input_size) {
  return quotearg_n_custom_mem(0, opening, closing, input, input_size);
}

char *quote_n_mem(int slot_index, const char *input, size_t input_size) {
  return quotearg_n_options(slot_index, input, input_size, &diagnostic_quoting_options);
}

char *quote_mem(const char *input, size_t input_size) {
  return quote_n_mem(0, input, input_size);
}

char *quote_n(int slot_index, const char *input) {
  return quote_n_mem(slot_index, input, SIZE_MAX);
}

char *quote(const char *input) {
  return quote_n(0, input);
}
