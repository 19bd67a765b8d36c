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

// How a style runs: the style its byte rules run under (the shell styles run as shell_always,
// c_maybe as c), whether bytes that need it are written as backslash escapes, whether the outer
// quotes are left off, and its quotes.
struct style_setup {
  quoting_style run_style;
  bool escapes_on;
  bool omitting_quotes;
  const char *opening_quote;
  const char *closing_quote;
};

// The setup of `style` with the omit bit `omit_bit` (QUOTING_FLAG_OMIT_OUTER_QUOTES); the
// custom style's quotes are `left_quote` and `right_quote`. Not for the locale styles, which
// have become custom before.
constexpr style_setup setup_of(quoting_style style, bool omit_bit, const char *left_quote,
                               const char *right_quote) {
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

// What a pass quotes and how, made once per call. The rerun of the outer-quote fallback runs
// the same pass with its quotes written and no escape set.
struct quoting_pass {
  const unsigned char *input;
  size_t input_size;              // measured: never SIZE_MAX
  bool shell_run;                 // the rules of shell_always: escapes stand in dollar segments
  bool escapes_on;                // bytes that need it are written as backslash escapes
  bool omitting_quotes;           // what needs the quotes ends the pass in the fallback
  bool omit_nuls;                 // QUOTING_FLAG_OMIT_NULS
  bool break_trigraphs;           // QUOTING_FLAG_BREAK_TRIGRAPHS, in a c run
  const uint32_t *escaped_chars;  // the extra escape set, or null
  const char *opening_quote;
  const char *closing_quote;
  size_t closing_quote_length;
  bool closing_quote_escaped;       // a copy of the closing quote in the input is escaped there
  size_t after_last_closing_brace;  // 0 for no '}', or where no shell reads the text unquoted
};

// Whether a shell reads what the pass writes without quotes: then every byte that a shell
// reads specially needs them, a character's later bytes and the empty text included.
bool shell_reads_unquoted(const quoting_pass &p) {
  return p.shell_run && p.omitting_quotes;
}

// The pass of a call in `style`, not a locale style, over `input_size` bytes of `input`.
quoting_pass pass_of(const unsigned char *input, size_t input_size, quoting_style style,
                     int flags, const uint32_t *escaped_chars, const char *left_quote,
                     const char *right_quote) {
  const style_setup setup =
      setup_of(style, (flags & QUOTING_FLAG_OMIT_OUTER_QUOTES) != 0, left_quote, right_quote);
  quoting_pass p;
  p.input = input;
  p.input_size = input_size;
  p.shell_run = setup.run_style == quoting_style::shell_always;
  p.escapes_on = setup.escapes_on;
  p.omitting_quotes = setup.omitting_quotes;
  p.omit_nuls = (flags & QUOTING_FLAG_OMIT_NULS) != 0;
  p.break_trigraphs =
      setup.run_style == quoting_style::c && (flags & QUOTING_FLAG_BREAK_TRIGRAPHS) != 0;
  p.escaped_chars = escaped_chars;
  p.opening_quote = setup.opening_quote;
  p.closing_quote = setup.closing_quote;
  p.closing_quote_length = strlen(setup.closing_quote);
  // A shell run writes its apostrophe by a rule of its own; an empty quote is none.
  p.closing_quote_escaped = p.escapes_on && !p.shell_run && p.closing_quote_length > 0;
  // Where the last '}' ends, for the brace rule of a shell text without quotes.
  size_t k = shell_reads_unquoted(p) ? input_size : 0;
  while (k > 0 && input[k - 1] != '}') --k;
  p.after_last_closing_brace = k;
  return p;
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
  itself,            // the byte for itself: plain, or escaped where the rule or the
                     // closing quote says so
  octal_escape,      // a backslash and the byte's three octal digits
  nul_escape,        // \0, or \000 where a digit follows
  drop,              // nothing: a NUL left out
  shell_apostrophe,  // '\'' in a shell run
  needs_quotes,      // the pass ends in the outer-quote fallback
  brace,             // needs the quotes alone or before a later '}'; else itself
  first_special,     // needs the quotes as the first byte; else itself
  trigraph,          // breaks a C trigraph that begins here; else itself
  sequence,          // the character it begins decides; a byte alone is itself
};

struct byte_rule {
  action act;
  bool escaped;  // where the byte is written for itself, it is escaped
};

bool in_escape_set(const uint32_t *escaped_chars, unsigned char b) {
  return escaped_chars != nullptr && ((escaped_chars[b / 32] >> (b % 32)) & 1) != 0;
}

// The letters and digits that begin another escape after a backslash in C or C++: the
// standard ones, "e" and "E" for the escape character, and "o" and "N", the first letters of
// "\o{...}" (octal) and "\N{...}" (a character's name), which newer compilers read in every
// dialect and reject without the brace.
bool forms_other_escape(unsigned char b) {
  for (const char *c = "abefnortuUvxEN01234567"; *c != '\0'; ++c)
    if (b == static_cast<unsigned char>(*c)) return true;
  return false;
}

// The rule of byte `b` in pass `p`, from its value; where it stands decides the rest.
byte_rule rule_of(unsigned char b, const quoting_pass &p) {
  const bool unquoted_shell_text = shell_reads_unquoted(p);
  // The escape set counts where bytes are escaped outside a shell run, and where quotes are
  // left off (a byte of it then brings them in).
  const bool escaped_by_set = in_escape_set(p.escaped_chars, b) &&
                              ((p.escapes_on && !p.shell_run) || p.omitting_quotes);
  // A byte of the set whose backslash form would read as another escape gets its octal escape.
  if (escaped_by_set && forms_other_escape(b)) return {action::octal_escape, true};
  const byte_rule itself = {action::itself, escaped_by_set};
  const byte_rule plain = {action::itself, false};
  const byte_rule escaped_where_on = {action::itself, escaped_by_set || p.escapes_on};
  const byte_rule needs_quotes = {action::needs_quotes, false};
  switch (byte_classes.of[b]) {
    case byte_class::nul:
      if (p.escapes_on) return {action::nul_escape, true};
      return p.omit_nuls ? byte_rule{action::drop, false} : itself;
    case byte_class::shell_letter_escape:
      return unquoted_shell_text ? needs_quotes : escaped_where_on;
    case byte_class::letter_escape:
      return escaped_where_on;
    case byte_class::backslash:
      // Never escaped in a shell run; a single backslash is safe where quotes are left off.
      if (p.shell_run) return unquoted_shell_text ? needs_quotes : plain;
      return p.omitting_quotes && p.closing_quote_escaped ? plain : escaped_where_on;
    case byte_class::question_mark:
      if (unquoted_shell_text) return needs_quotes;
      return {p.break_trigraphs ? action::trigraph : action::itself, escaped_by_set};
    case byte_class::apostrophe:
      if (!p.shell_run) return itself;
      return unquoted_shell_text ? needs_quotes : byte_rule{action::shell_apostrophe, false};
    case byte_class::brace:
      return {unquoted_shell_text ? action::brace : action::itself, escaped_by_set};
    case byte_class::hash_or_tilde:
      return {unquoted_shell_text ? action::first_special : action::itself, escaped_by_set};
    case byte_class::shell_special:
      return unquoted_shell_text ? needs_quotes : itself;
    case byte_class::safe:
      return itself;
    case byte_class::other:
      return {action::sequence, escaped_by_set};
  }
  return itself;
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

bool put_octal_escape(const quoting_pass &p, output &o, unsigned char b) {
  if (!begin_escape(p, o)) return false;
  put(o, static_cast<char>('0' + (b >> 6)));
  put(o, static_cast<char>('0' + ((b >> 3) & 7)));
  put(o, static_cast<char>('0' + (b & 7)));
  return true;
}

// Whether a copy of the closing quote begins at `i` and is escaped there: the one test of the
// closing quote in the input.
bool closing_quote_at(const quoting_pass &p, size_t i) {
  return p.closing_quote_escaped && p.input[i] == static_cast<unsigned char>(p.closing_quote[0]) &&
         p.input_size - i >= p.closing_quote_length &&
         memcmp(p.input + i, p.closing_quote, p.closing_quote_length) == 0;
}

// The byte at `i` written for itself: escaped where `escaped` or where the closing quote
// begins, else as it is.
bool put_itself(const quoting_pass &p, output &o, size_t i, bool escaped) {
  const unsigned char b = p.input[i];
  if (!escaped && !closing_quote_at(p, i)) {
    put_plain(o, b);
    return true;
  }
  if (!begin_escape(p, o)) return false;
  put(o, escape_text(b));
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
bool brace_needs_quotes(const quoting_pass &p, size_t i) {
  if (p.input_size == 1) return true;
  return p.input[i] == '{' && p.after_last_closing_brace > i + 1;
}

// The character sequence at `i`, whose first byte, where it stands alone, is escaped when
// `escaped`. Sets `next` to the position after it; false for the outer-quote fallback.
bool put_sequence(const quoting_pass &p, output &o, size_t i, bool escaped, size_t &next) {
  const char_sequence sequence = char_sequence_at(p.input, p.input_size, i);
  next = i + sequence.length;
  if (p.escapes_on && !sequence.printable) {
    for (size_t k = i; k < next; ++k)
      if (!put_octal_escape(p, o, p.input[k])) return false;
    return true;
  }
  if (sequence.length == 1) return put_itself(p, o, i, escaped);
  if (shell_reads_unquoted(p) && sequence.shell_special_inside) return false;
  // A character is copied whole, with a backslash before it where it begins the closing quote.
  if (closing_quote_at(p, i) && !begin_escape(p, o)) return false;
  for (size_t k = i; k < next; ++k) put_plain(o, p.input[k]);
  return true;
}

// Writes what begins at `i` by the rule of its byte, and moves `i` past it: the byte, the
// character it begins, or the first two bytes of a trigraph. False for the outer-quote
// fallback.
bool put_next(const quoting_pass &p, output &o, size_t &i) {
  const size_t at = i++;
  const unsigned char b = p.input[at];
  const byte_rule rule = rule_of(b, p);
  switch (rule.act) {
    case action::itself:
      return put_itself(p, o, at, rule.escaped);
    case action::octal_escape:
      return put_octal_escape(p, o, b);
    case action::nul_escape:
      return put_nul_escape(p, o, at);
    case action::drop:
      return true;
    case action::shell_apostrophe:
      // Its first apostrophe ends whatever segment is open.
      put_text(o, "'\\''");
      o.dollar_segment_open = false;
      return true;
    case action::needs_quotes:
      return false;
    case action::brace:
      return !brace_needs_quotes(p, at) && put_itself(p, o, at, rule.escaped);
    case action::first_special:
      return at != 0 && put_itself(p, o, at, rule.escaped);
    case action::trigraph:
      if (!trigraph_at(p, at)) return put_itself(p, o, at, rule.escaped);
      ++i;  // the third byte follows its own rule
      return put_needing_quotes(p, o, "?\"\"?");
    case action::sequence:
      return put_sequence(p, o, at, rule.escaped, i);
  }
  return false;
}

// Pass `p` into `o`, the NUL left out; false when it ends in the outer-quote fallback instead.
bool quote_pass(const quoting_pass &p, output &o) {
  if (!p.omitting_quotes) put_text(o, p.opening_quote);
  for (size_t i = 0; i < p.input_size;)
    if (!put_next(p, o, i)) return false;
  if (shell_reads_unquoted(p) && o.length == 0) return false;  // a shell reads no text as no word
  if (!p.omitting_quotes) put_text(o, p.closing_quote);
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
  custom_with_locale_marks(style, left_quote, right_quote);
  quoting_pass p = pass_of(reinterpret_cast<const unsigned char *>(input), input_size, style,
                           flags, escaped_chars, left_quote, right_quote);
  output o = {out, out_size, 0, false};
  if (!quote_pass(p, o)) {
    // The outer-quote fallback, from the start of `out` again. Each style that leaves its
    // quotes off runs as one that writes them (shell as shell_always, shell_escape as
    // shell_escape_always, c_maybe as c), so the rerun is this pass with its quotes, which
    // then never falls back, and without the escape set.
    p.omitting_quotes = false;
    p.escaped_chars = nullptr;
    o = {out, out_size, 0, false};
    quote_pass(p, o);
  }
  const size_t length = o.length;
  put(o, '\0');  // stored where it fits, not counted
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
