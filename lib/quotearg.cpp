// halto - quoting of arbitrary bytes for people, shells and C source.
#include "quotearg.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
// The engine's tables.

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
  other,  // decided by the character-set functions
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

// How a style sets up the working state of a pass: its run style, whether escapes are on,
// whether the outer quotes are being left off, and which quotes it writes (the locale styles'
// marks are looked up before the pass). The omit bit is QUOTING_FLAG_OMIT_OUTER_QUOTES.
enum class esc : unsigned char { off, on, unless_bit };
enum class omit : unsigned char { never, always, if_bit };
enum class marks : unsigned char { none, apostrophe, double_quote, given };  // given: by the caller

struct style_setup {
  quoting_style style;
  quoting_style run_style;
  esc escapes;
  omit omission;
  marks quote_marks;
};

using qs = quoting_style;
// clang-format off
constexpr style_setup style_setups[] = {
    {qs::literal,             qs::literal,      esc::off,        omit::never,  marks::none},
    {qs::shell,               qs::shell_always, esc::off,        omit::always, marks::apostrophe},
    {qs::shell_always,        qs::shell_always, esc::off,        omit::if_bit, marks::apostrophe},
    {qs::shell_escape,        qs::shell_always, esc::on,         omit::always, marks::apostrophe},
    {qs::shell_escape_always, qs::shell_always, esc::unless_bit, omit::if_bit, marks::apostrophe},
    {qs::c,                   qs::c,            esc::on,         omit::if_bit, marks::double_quote},
    {qs::c_maybe,             qs::c,            esc::on,         omit::always, marks::double_quote},
    {qs::escape,              qs::escape,       esc::on,         omit::never,  marks::none},
    {qs::locale,              qs::locale,       esc::on,         omit::if_bit, marks::given},
    {qs::clocale,             qs::clocale,      esc::on,         omit::if_bit, marks::given},
    {qs::custom,              qs::custom,       esc::on,         omit::if_bit, marks::given},
};
// clang-format on

constexpr size_t style_count = sizeof style_setups / sizeof style_setups[0];

constexpr bool rows_follow_the_enumeration() {
  for (size_t k = 0; k < style_count; ++k)
    if (static_cast<size_t>(style_setups[k].style) != k) return false;
  return true;
}
static_assert(rows_follow_the_enumeration());
static_assert(style_count == static_cast<size_t>(quoting_style::custom) + 1);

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
// Out of line: inlined into the entry points, it cost every literal call two instructions.
[[gnu::noinline]] const char *gettext_quote(const char *message, quoting_style style) {
  const char *translation = translate(message);
  if (translation != message) return translation;
  const char *charset = locale_charset();
  bool opening = message[0] == '`';
  if (names_encoding(charset, "UTF-8")) return opening ? utf8_opening_mark : utf8_closing_mark;
  if (names_encoding(charset, "GB18030"))
    return opening ? gb18030_opening_mark : gb18030_closing_mark;
  return style == quoting_style::clocale ? "\"" : "'";
}

// The locale styles quote as the custom style does with the locale's marks for its quotes:
// where `style` is one of them, it becomes custom and the marks are looked up, here alone. A
// caller that quotes twice asks once.
void take_locale_marks(quoting_style &style, const char *&left_quote, const char *&right_quote) {
  if (style != quoting_style::locale && style != quoting_style::clocale) return;
  left_quote = gettext_quote(opening_mark_message, style);
  right_quote = gettext_quote(closing_mark_message, style);
  style = quoting_style::custom;
}

// ---------------------------------------------------------------------------------------------
// What each byte does in a pass.

// A pass's byte rules, each byte value's rule worked out once from the pass's settings.
enum class action : unsigned char {
  copy,              // the byte as it is; runs of such bytes are copied in one go
  escape,            // a backslash, then the byte's escape letter or the byte itself
  octal_escape,      // a byte of the extra escape set whose backslash form means another one
  fallback,          // the pass, leaving its quotes off, ends in the outer-quote fallback
  nul_escape,        // \0, or \000 before a digit where the digit would be read into it
  nul_plain,         // a NUL where escapes are off: dropped on request, else written
  shell_apostrophe,  // '\'' in a shell run
  trigraph_start,    // a question mark that may begin a C trigraph
  brace,             // special to a shell as the whole input, or as "{" with a "}" after it
  first_special,     // a hash or tilde, which a shell reads as special at position 0
  sequence,          // class other: the character set decides
};

// The settings that decide the rules of a pass.
struct pass_kind {
  quoting_style run_style;
  bool escapes_on;
  bool omitting_quotes;
  bool break_trigraphs;
  bool closing_quote;  // a closing quote of at least one byte
};

// The letters and digits that read as another escape after a backslash in C (and, for "e" and
// "E", in the compilers that know the escape character).
constexpr bool forms_other_escape(unsigned char b) {
  for (const char *c = "abefnrtuUvxE01234567"; *c != '\0'; ++c)
    if (b == static_cast<unsigned char>(*c)) return true;
  return false;
}

// The rule of byte `b` in a pass of `kind`; `in_set` tells whether the extra escape set holds
// it, where the pass consults the set.
constexpr action rule_of(unsigned char b, const pass_kind &kind, bool in_set) {
  const bool shell_run = kind.run_style == quoting_style::shell_always;
  const bool e = kind.escapes_on;
  const bool o = kind.omitting_quotes;
  const action escaped = o ? action::fallback : action::escape;  // an escape ends an omitting pass
  // A byte of the set whose backslash form would read as another byte gets its octal escape.
  const action set_escape = escaped == action::escape && forms_other_escape(b)
                                ? action::octal_escape
                                : escaped;
  const action tail = in_set ? set_escape : action::copy;
  const action shell_special = shell_run && o ? action::fallback : tail;
  switch (byte_classes.of[b]) {
    case byte_class::nul:
      return e ? (o ? action::fallback : action::nul_escape) : action::nul_plain;
    case byte_class::shell_letter_escape:
      if (shell_run && o) return action::fallback;
      [[fallthrough]];
    case byte_class::letter_escape:
      return e ? escaped : tail;
    case byte_class::backslash:
      if (shell_run) return o ? action::fallback : action::copy;  // never escaped, never in a set
      if (e && o && kind.closing_quote) return action::copy;       // a single backslash is safe
      return e ? escaped : tail;
    case byte_class::question_mark:
      if (shell_run) return shell_special;
      return kind.run_style == quoting_style::c && kind.break_trigraphs ? action::trigraph_start
                                                                        : tail;
    case byte_class::apostrophe:
      if (shell_run) return o ? action::fallback : action::shell_apostrophe;
      return tail;
    case byte_class::brace:
      return shell_special == action::fallback && tail != action::fallback ? action::brace
                                                                          : tail;
    case byte_class::hash_or_tilde:
      return shell_special == action::fallback && tail != action::fallback ? action::first_special
                                                                          : tail;
    case byte_class::shell_special:
      return shell_special;
    case byte_class::safe:
      return tail;
    case byte_class::other:
      break;
  }
  return action::sequence;
}

// The printable ASCII bytes that a pass copies in runs and can find 16 at a time: either the
// bytes 0x20 to 0x7E less the excluded ones, or the always-safe class only; or none.
enum class plain_mode : unsigned char { range, safe_class, none };

struct plain_set {
  plain_mode mode;
  unsigned char excluded[4];  // '@' fills unused places: it is of class other, never copied
};

// Takes byte `b` out of `set`; a range set gives up when its places are full, and a set of the
// always-safe class when that is where `b` belongs.
constexpr void exclude(plain_set &set, unsigned char b) {
  if (set.mode == plain_mode::safe_class && byte_classes.of[b] == byte_class::safe)
    set.mode = plain_mode::none;
  // '@' stays excluded in the last place.
  if (set.mode != plain_mode::range || b < 0x20 || b >= 0x7F || b == '@') return;
  for (int k = 0; k < 3; ++k)
    if (set.excluded[k] == '@' || set.excluded[k] == b) {
      set.excluded[k] = b;
      return;
    }
  set.mode = plain_mode::none;
}

// A pass's rules for all 256 bytes before its escape set and run-time quotes, its plain set,
// and its fixed quote (the apostrophe or the double quotation mark; null for none or for
// quotes that the caller gives).
struct pass_table {
  pass_kind kind;
  bool shell_run;
  bool consults_set;        // the tail looks bytes up in the extra escape set
  int closing_quote_start;  // the fixed closing quote where it is checked, else -1
  action actions[256];
  plain_set plain;          // a fixed closing quote excluded
  char quote[2];            // the fixed quote as a string; empty for none or given quotes
};

constexpr pass_table make_pass_table(const style_setup &setup, bool omit_bit) {
  pass_table t{};
  t.kind.run_style = setup.run_style;
  t.kind.escapes_on = setup.escapes == esc::on || (setup.escapes == esc::unless_bit && !omit_bit);
  t.kind.omitting_quotes =
      setup.omission == omit::always || (setup.omission == omit::if_bit && omit_bit);
  t.kind.break_trigraphs = false;
  t.kind.closing_quote = setup.quote_marks != marks::none;  // given quotes: until known empty
  t.shell_run = setup.run_style == quoting_style::shell_always;
  t.consults_set = (t.kind.escapes_on && !t.shell_run) || t.kind.omitting_quotes;
  if (setup.quote_marks == marks::apostrophe) t.quote[0] = '\'';
  if (setup.quote_marks == marks::double_quote) t.quote[0] = '"';
  t.closing_quote_start =
      t.kind.escapes_on && !t.shell_run && t.quote[0] != '\0' ? t.quote[0] : -1;
  for (int b = 0; b < 256; ++b)
    t.actions[b] = rule_of(static_cast<unsigned char>(b), t.kind, false);
  // The copied bytes of 0x20 to 0x7E: few exceptions, or exactly the always-safe class.
  t.plain = plain_set{plain_mode::range, {'@', '@', '@', '@'}};
  bool safe_class_only = true;
  for (int b = 0x20; b < 0x7F; ++b) {
    const bool copied = t.actions[b] == action::copy;
    if (!copied) exclude(t.plain, static_cast<unsigned char>(b));
    safe_class_only = safe_class_only && copied == (byte_classes.of[b] == byte_class::safe);
  }
  if (t.plain.mode == plain_mode::none && safe_class_only) t.plain.mode = plain_mode::safe_class;
  if (t.closing_quote_start >= 0) exclude(t.plain, static_cast<unsigned char>(t.quote[0]));
  return t;
}

struct pass_table_set {
  pass_table of[style_count][2];  // [style][omit bit]
};

constexpr pass_table_set make_pass_tables() {
  pass_table_set tables{};
  for (size_t k = 0; k < style_count; ++k)
    for (int omit_bit = 0; omit_bit < 2; ++omit_bit)
      tables.of[k][omit_bit] = make_pass_table(style_setups[k], omit_bit != 0);
  return tables;
}

constexpr pass_table_set pass_tables = make_pass_tables();

// Every pass finds its plain bytes 16 at a time, with room left in its range for the
// question mark of the trigraph rule and the first byte of a given closing quote.
constexpr bool plain_sets_leave_room() {
  for (const auto &row : pass_tables.of)
    for (const pass_table &t : row) {
      if (t.plain.mode == plain_mode::none) return false;
      if (t.plain.mode == plain_mode::range && t.plain.excluded[2] != '@') return false;
    }
  return true;
}
static_assert(plain_sets_leave_room());

// What follows the backslash of an escape of each byte: its letter, or the byte itself.
struct escape_text_table {
  char of[256];
};

constexpr escape_text_table make_escape_texts() {
  escape_text_table t{};
  for (int b = 0; b < 256; ++b) t.of[b] = static_cast<char>(b);
  const char *letters = "abfvtnr";
  for (const char *c = "\a\b\f\v\t\n\r"; *c != '\0'; ++c, ++letters) t.of[+*c] = *letters;
  return t;
}

constexpr escape_text_table escape_texts = make_escape_texts();

// The third bytes that make "??" a C trigraph.
bool is_trigraph_end(unsigned char b) {
  return memchr("!'()-/<=>", b, 9) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// The output: every byte is counted, and stored while it fits.

struct output {
  char *out;
  size_t out_size;
  size_t length;  // bytes produced so far, stored or not
  bool dollar_segment_open;
};

[[gnu::always_inline]] inline void put(output &o, char c) {
  if (o.length < o.out_size) o.out[o.length] = c;
  ++o.length;
}

// Stores what fits of `count` bytes, with one test of the room.
[[gnu::always_inline]] inline void put_bytes(output &o, const void *bytes, size_t count) {
  if (o.length < o.out_size) {
    const size_t room = o.out_size - o.length;
    memcpy(o.out + o.length, bytes, count < room ? count : room);
  }
  o.length += count;
}

// put_bytes for a few bytes: a run between the characters of a text, a character, a shell's or
// a trigraph's fixed bytes. Up to 16 by overlapping loads and stores of their ends: no call.
[[gnu::always_inline]] inline void put_short(output &o, const void *from, size_t count) {
  if (count > 16 || o.length >= o.out_size || o.out_size - o.length < count) {
    put_bytes(o, from, count);
    return;
  }
  const char *bytes = static_cast<const char *>(from);
  char *to = o.out + o.length;
  o.length += count;
  auto copy_ends = [&](auto word) {
    memcpy(&word, bytes, sizeof word);
    memcpy(to, &word, sizeof word);
    memcpy(&word, bytes + count - sizeof word, sizeof word);
    memcpy(to + count - sizeof word, &word, sizeof word);
  };
  if (count >= 8)
    copy_ends(uint64_t{});
  else if (count >= 4)
    copy_ends(uint32_t{});
  else
    for (size_t k = 0; k < count; ++k) to[k] = bytes[k];
}

// The two apostrophes that end an open dollar segment before a byte written as it is.
[[gnu::always_inline]] inline void end_dollar_segment(output &o) {
  if (o.dollar_segment_open) {
    put_short(o, "''", 2);
    o.dollar_segment_open = false;
  }
}

[[gnu::always_inline]] inline void put_plain(output &o, unsigned char b) {
  end_dollar_segment(o);
  put(o, static_cast<char>(b));
}

// An escape where the output may run out of room: stores what fits, byte by byte. Out of
// line: it is rarely needed.
[[gnu::noinline]] void put_escape_near_the_end(output &o, bool open_segment, char a, char b,
                                               char c, size_t count) {
  const char text[7] = {'\'', '$', '\'', '\\', a, b, c};
  for (size_t k = open_segment ? 0 : 3; k < 4 + count; ++k) put(o, text[k]);
}

// An escape: in a shell run, a dollar segment is opened first if none is; then the backslash
// and the `count` bytes `a`, `b`, `c` (one or three), stored straight when they all fit.
[[gnu::always_inline]] inline void put_escape(output &o, bool shell_run, char a, char b = 0,
                                              char c = 0, size_t count = 1) {
  const bool open_segment = shell_run && !o.dollar_segment_open;
  o.dollar_segment_open = o.dollar_segment_open || open_segment;
  if (o.length >= o.out_size || o.out_size - o.length < 7) {
    put_escape_near_the_end(o, open_segment, a, b, c, count);
    return;
  }
  char *to = o.out + o.length;
  if (open_segment) {
    to[0] = '\'';
    to[1] = '$';
    to[2] = '\'';
    to += 3;
  }
  to[0] = '\\';
  to[1] = a;
  if (count > 1) {
    to[2] = b;
    to[3] = c;
  }
  o.length += (open_segment ? 4 : 1) + count;
}

[[gnu::always_inline]] inline void put_octal_escape(output &o, bool shell_run, unsigned char b) {
  put_escape(o, shell_run, static_cast<char>('0' + (b >> 6)),
             static_cast<char>('0' + ((b >> 3) & 7)), static_cast<char>('0' + (b & 7)), 3);
}

// ---------------------------------------------------------------------------------------------
// One pass.

struct quoting_pass {
  const unsigned char *input;
  size_t input_size;  // measured: never SIZE_MAX
  const action *actions;
  plain_set plain;
  const uint32_t *escape_set;  // the extra escape set where the pass consults it, else null
  int closing_quote_start;     // the closing quote's first byte where it is checked, else -1
  const char *closing_quote;
  size_t closing_quote_length;
  bool shell_run;
  bool escapes_on;
  bool omitting_quotes;
  bool omit_nuls;
  charset_memory *memory;  // shared by a call's passes
};

[[gnu::always_inline]] inline bool in_set(const uint32_t *set, unsigned char b) {
  return set != nullptr && ((set[b / 32] >> (b % 32)) & 1) != 0;
}

#ifdef __SSE2__
// Lanes of `v` holding a byte from `low` to `high`.
__m128i bytes_in_range(__m128i v, unsigned char low, unsigned char high) {
  // Moves the range to the bottom of the signed byte range, where one comparison bounds it.
  __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(low + 0x80)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(high - low - 0x7F)));
}

__m128i bytes_equal(__m128i v, unsigned char b) {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b)));
}

// Bit k is set when byte k of the 16 at `p` is in `set`.
[[gnu::always_inline]] inline unsigned plain_bits(const plain_set &set, const unsigned char *p) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  __m128i plain;
  if (set.mode == plain_mode::safe_class) {
    __m128i letters = bytes_in_range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    __m128i marks_and_digits = bytes_in_range(v, '+', ':');
    plain = _mm_or_si128(
        _mm_or_si128(letters, marks_and_digits),
        _mm_or_si128(bytes_equal(v, '%'), _mm_or_si128(bytes_equal(v, ']'), bytes_equal(v, '_'))));
  } else {
    __m128i excluded = _mm_or_si128(
        _mm_or_si128(bytes_equal(v, set.excluded[0]), bytes_equal(v, set.excluded[1])),
        _mm_or_si128(bytes_equal(v, set.excluded[2]), bytes_equal(v, set.excluded[3])));
    plain = _mm_andnot_si128(excluded, bytes_in_range(v, 0x20, 0x7E));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(plain));
}
#endif

// The end of the run of bytes from `i` on whose rule is a copy, but for the first byte of a
// checked closing quote: 16 at a time while they are in `plain`, else one by one.
[[gnu::always_inline]] inline size_t copy_run_end(const action *actions, int closing_quote_start,
                                                  [[maybe_unused]] const plain_set &plain,
                                                  const unsigned char *input, size_t i,
                                                  size_t n) {
  for (;;) {
#ifdef __SSE2__
    if (plain.mode != plain_mode::none)
      for (; n - i >= 16; i += 16) {
        unsigned bits = plain_bits(plain, input + i);
        if (bits != 0xFFFF) {
          i += static_cast<unsigned>(__builtin_ctz(~bits));
          break;
        }
      }
#endif
    const size_t limit = n - i > 16 ? i + 16 : n;
    while (i < limit && actions[input[i]] == action::copy && input[i] != closing_quote_start) ++i;
    if (i < limit || i == n) return i;
  }
}

// The tail of the rules for byte `b` written where it stands: an escape when the extra escape
// set holds it or `escaped` asks for one. False when the escape must end the pass instead.
[[gnu::always_inline]] inline bool put_tail(const quoting_pass &p, output &o, unsigned char b,
                                            bool escaped) {
  if (!escaped && !in_set(p.escape_set, b)) {
    put_plain(o, b);
    return true;
  }
  if (p.omitting_quotes) return false;
  put_escape(o, p.shell_run, static_cast<char>(b));
  return true;
}

// The bytes of class other at `i`, and the characters they begin; false for the fallback.
// Leaves `i` after them.
[[gnu::always_inline]] inline bool put_sequence(const quoting_pass &p, output &o, size_t &i,
                                                bool closing_quote_here) {
  const char_sequence s = measure_char_sequence(*p.memory, p.input, p.input_size, i);
  // A sequence of one byte first: most are, and so is every byte the call has an answer for.
  if (s.length == 1) {
    if (p.escapes_on && !s.printable) {
      if (p.omitting_quotes) return false;
      put_octal_escape(o, p.shell_run, p.input[i]);
    } else if (!put_tail(p, o, p.input[i], closing_quote_here)) {
      return false;
    }
    ++i;
    return true;
  }
  if (p.shell_run && p.omitting_quotes && s.shell_special_inside) return false;
  if (p.escapes_on && !s.printable) {
    // One octal escape per byte.
    if (p.omitting_quotes) return false;
    for (size_t k = 0; k < s.length; ++k) put_octal_escape(o, p.shell_run, p.input[i + k]);
  } else {
    // A character is copied whole; one backslash before it when it begins the closing quote.
    if (closing_quote_here) put(o, '\\');
    end_dollar_segment(o);
    put_short(o, p.input + i, s.length);
  }
  i += s.length;
  return true;
}

// Applies the rules over the whole input; false when the pass ends in the outer-quote fallback.
[[gnu::always_inline]] inline bool apply_rules(const quoting_pass &p, output &o) {
  const unsigned char *const input = p.input;
  const size_t n = p.input_size;
  // Where the input's last "}" stands (0 for none, which is after no "{"), found when a "{"
  // first asks.
  size_t last_closing_brace = SIZE_MAX;
  size_t i = 0;
  while (i < n) {
    const unsigned char b = input[i];
    action a = p.actions[b];
    bool closing_quote_here = false;
    if (b == p.closing_quote_start && n - i >= p.closing_quote_length &&
        memcmp(input + i, p.closing_quote, p.closing_quote_length) == 0) {
      if (p.omitting_quotes) return false;
      closing_quote_here = true;
      if (a == action::copy) a = action::escape;
    }
    // The two rules that most bytes follow come first.
    if (a == action::copy) {
      // The scan starts at `i`, a whole block at once, but past a closing quote's first byte.
      const size_t from = b == p.closing_quote_start ? i + 1 : i;
      const size_t end = copy_run_end(p.actions, p.closing_quote_start, p.plain, input, from, n);
      end_dollar_segment(o);
      put_short(o, input + i, end - i);
      i = end;
      continue;
    }
    if (a == action::sequence) {
      if (!put_sequence(p, o, i, closing_quote_here)) return false;
      continue;
    }
    if (a == action::fallback) return false;
    if (a == action::escape) {
      put_escape(o, p.shell_run, escape_texts.of[b]);
    } else if (a == action::octal_escape) {
      put_octal_escape(o, p.shell_run, b);
    } else if (a == action::nul_escape) {
      // One escape, whatever the extra escape set holds: a backslash of the set inside it
      // would end it early.
      const bool digit_next =
          !p.shell_run && i + 1 < n && input[i + 1] >= '0' && input[i + 1] <= '9';
      put_escape(o, p.shell_run, '0', '0', '0', digit_next ? 3 : 1);
    } else if (a == action::nul_plain) {
      // Escapes are off, so the set counts here only where quotes are left off.
      if (!p.omit_nuls && !put_tail(p, o, b, false)) return false;
    } else if (a == action::shell_apostrophe) {
      // Its own first apostrophe ends whatever segment is open.
      put_short(o, "'\\''", 4);
      o.dollar_segment_open = false;
    } else if (a == action::trigraph_start) {
      if (i + 2 < n && input[i + 1] == '?' && is_trigraph_end(input[i + 2])) {
        if (p.omitting_quotes) return false;
        put_short(o, "?\"\"?", 4);
        i += 2;
      }
      if (!put_tail(p, o, input[i], false)) return false;
    } else if (a == action::brace) {
      // A brace alone is special to a shell, and bash reads {a,b} and x{1..3} as several
      // words: a "{" with a "}" after it brings in the quotes, whatever stands between them.
      if (n == 1) return false;
      if (b == '{') {
        if (last_closing_brace == SIZE_MAX) {
          // A loop, not memrchr: that one more C library function costs every start of the
          // command about 950 instructions, for a search that few inputs make.
          last_closing_brace = n;
          while (last_closing_brace > 0 && input[--last_closing_brace] != '}') {
          }
        }
        if (last_closing_brace > i) return false;
      }
      put_plain(o, b);
    } else {
      // A hash or tilde first is special to a shell.
      if (i == 0) return false;
      put_plain(o, b);
    }
    ++i;
  }
  return true;
}

const pass_table &table_of(quoting_style style, int flags) {
  return pass_tables.of[static_cast<size_t>(style)][(flags & QUOTING_FLAG_OMIT_OUTER_QUOTES) != 0];
}

// Most inputs need nothing but their quotes: with fixed quotes or none, no escape set, and a
// copy for every byte, the text is the input between them. Stores it and returns its length
// then; returns SIZE_MAX, storing nothing, otherwise. (An empty input brings in a shell run's
// quotes.)
size_t quote_plain_input(char *out, size_t out_size, const unsigned char *input,
                         size_t input_size, quoting_style style, int flags,
                         const uint32_t *escaped_chars) {
  const pass_table &t = table_of(style, flags);
  // Binary data and escapes mostly show at once.
  if (input_size == 0 || t.actions[input[0]] != action::copy) return SIZE_MAX;
  if (t.quote[0] == '\0' && t.kind.closing_quote) return SIZE_MAX;
  if ((flags & QUOTING_FLAG_BREAK_TRIGRAPHS) != 0 && t.kind.run_style == quoting_style::c)
    return SIZE_MAX;
  if (t.consults_set && escaped_chars != nullptr)
    for (int k = 0; k < 8; ++k)
      if (escaped_chars[k] != 0) return SIZE_MAX;
  if (copy_run_end(t.actions, t.closing_quote_start, t.plain, input, 0, input_size) != input_size)
    return SIZE_MAX;
  output o = {out, out_size, 0, false};
  const bool quoted = !t.kind.omitting_quotes && t.quote[0] != '\0';
  if (quoted) put(o, t.quote[0]);
  put_bytes(o, input, input_size);
  if (quoted) put(o, t.quote[0]);
  return o.length;
}

// Whether a pass of `t` leaving its quotes off would certainly end in the fallback, so that it
// can be left out; the escape set and the quotes given only add to the bytes that end such a
// pass. Until the first byte of class other, every byte is a position of its own: one of them
// whose rule is the fallback wherever it stands (the fixed closing quote among them) is reached
// unless the pass falls back before; beyond it, so is such an ASCII byte where every one stands
// alone. So is that first byte, which ends the pass when its sequence needs escapes; it is
// measured here unless it may begin a UTF-8 character, mostly a printable one, which the pass
// reaches soon enough itself.
bool certain_fallback(const pass_table &t, const unsigned char *input, size_t n,
                      charset_memory &memory) {
  if (!t.kind.omitting_quotes) return false;
  bool sequence_met = false;
  for (size_t i = 0; i < n; ++i) {
#ifdef __SSE2__
    // Beyond the first sequence, copied bytes and bytes above ASCII 16 at a time.
    if (sequence_met && t.plain.mode != plain_mode::none && n - i >= 16) {
      const unsigned passed =
          plain_bits(t.plain, input + i) |
          static_cast<unsigned>(
              _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(input + i))));
      if (passed == 0xFFFF) {
        i += 15;
        continue;
      }
      i += static_cast<unsigned>(__builtin_ctz(~passed));
    }
#endif
    const unsigned char b = input[i];
    if (t.actions[b] == action::sequence) {
      if (sequence_met) continue;
      sequence_met = true;
      if (b >= 0xC2 && ascii_stands_alone(memory)) continue;
      const char_sequence s = measure_char_sequence(memory, input, n, i);
      if ((t.kind.escapes_on && !s.printable) || (t.shell_run && s.shell_special_inside))
        return true;
    } else if (t.actions[b] == action::fallback || b == t.closing_quote_start) {
      return !sequence_met || ascii_stands_alone(memory);
    }
  }
  return false;
}

// One pass over the rules in `style` into `out`; returns the length, or SIZE_MAX when the pass
// ends in the outer-quote fallback. `input_size` is measured; the quotes given are the locale's
// marks or the custom quotes, for the styles that use them. The pass and its output record are
// locals, where they can live in registers: a byte stored into the output could otherwise be
// any of their fields.
size_t quote_pass(char *out, size_t out_size, const unsigned char *input, size_t input_size,
                  quoting_style style, int flags, const uint32_t *escaped_chars,
                  const char *left_quote, const char *right_quote, charset_memory &memory) {
  const pass_table &t = table_of(style, flags);
  if (certain_fallback(t, input, input_size, memory)) return SIZE_MAX;
  uint32_t set_bits = 0;
  if (t.consults_set && escaped_chars != nullptr)
    for (int k = 0; k < 8; ++k) set_bits |= escaped_chars[k];
  const uint32_t *escape_set = set_bits != 0 ? escaped_chars : nullptr;
  const bool given = t.kind.closing_quote && t.quote[0] == '\0';
  const size_t closing_quote_length = given ? strlen(right_quote) : t.quote[0] != '\0';
  int closing_quote_start = t.closing_quote_start;
  plain_set plain = t.plain;
  if (given && t.kind.escapes_on && closing_quote_length > 0) {
    closing_quote_start = static_cast<unsigned char>(right_quote[0]);
    exclude(plain, static_cast<unsigned char>(right_quote[0]));
  }

  // The rules that the escape set, the trigraph bit and an empty closing quote change.
  const action *actions = t.actions;
  action changed[256];
  pass_kind kind = t.kind;
  kind.break_trigraphs =
      (flags & QUOTING_FLAG_BREAK_TRIGRAPHS) != 0 && t.kind.run_style == quoting_style::c;
  kind.closing_quote = closing_quote_length > 0;
  if (set_bits != 0 || kind.break_trigraphs || kind.closing_quote != t.kind.closing_quote) {
    memcpy(changed, t.actions, sizeof changed);
    auto change = [&](unsigned char b) {
      changed[b] = rule_of(b, kind, in_set(escape_set, b));
      if (changed[b] != action::copy) exclude(plain, b);
    };
    for (int word = 0; set_bits != 0 && word < 8; ++word)
      for (uint32_t bits = escaped_chars[word]; bits != 0; bits &= bits - 1)
        change(static_cast<unsigned char>(word * 32 + __builtin_ctz(bits)));
    change('?');
    change('\\');
    actions = changed;
  }
  // Built whole, and never changed: a record whose address no code takes can live in registers.
  const quoting_pass p = {input,
                          input_size,
                          actions,
                          plain,
                          escape_set,
                          closing_quote_start,
                          given ? right_quote : t.quote,
                          closing_quote_length,
                          t.shell_run,
                          t.kind.escapes_on,
                          t.kind.omitting_quotes,
                          (flags & QUOTING_FLAG_OMIT_NULS) != 0,
                          &memory};

  output o = {out, out_size, 0, false};
  if (!p.omitting_quotes && t.quote[0] != '\0')
    put(o, t.quote[0]);
  else if (!p.omitting_quotes && given)
    put_bytes(o, left_quote, strlen(left_quote));
  if (!apply_rules(p, o)) return SIZE_MAX;
  // An empty text brings in the quotes of a shell run.
  if (p.shell_run && p.omitting_quotes && o.length == 0) return SIZE_MAX;
  if (!p.omitting_quotes && t.quote[0] != '\0')
    put(o, t.quote[0]);
  else if (!p.omitting_quotes && given)
    put_bytes(o, right_quote, p.closing_quote_length);
  return o.length;
}

// The literal style: each byte stands for itself, and NUL bytes are dropped on request.
[[gnu::always_inline]] inline size_t quote_literal(char *out, size_t out_size, const char *input,
                                                   size_t input_size, int flags) {
  output o = {out, out_size, 0, false};
  if ((flags & QUOTING_FLAG_OMIT_NULS) == 0) {
    put_bytes(o, input, input_size);
    return o.length;
  }
  const char *end = input + input_size;
  while (input < end) {
    const char *nul =
        static_cast<const char *>(memchr(input, '\0', static_cast<size_t>(end - input)));
    const char *stop = nul != nullptr ? nul : end;
    put_bytes(o, input, static_cast<size_t>(stop - input));
    input = stop + (nul != nullptr);
  }
  return o.length;
}

// Every style but literal, for an input that needs more than its quotes: a pass over the
// rules, and the rerun if it ends in the outer-quote fallback, sharing what they learn of the
// character set; returns the length. Out of line, so that literal calls stay cheap.
[[gnu::noinline]] size_t quote_by_rules(char *out, size_t out_size, const unsigned char *input,
                                        size_t input_size, quoting_style style, int flags,
                                        const uint32_t *escaped_chars, const char *left_quote,
                                        const char *right_quote) {
  charset_memory memory{};
  const size_t length = quote_pass(out, out_size, input, input_size, style, flags, escaped_chars,
                                   left_quote, right_quote, memory);
  if (length != SIZE_MAX) return length;
  // The rerun writes its quotes, so it never falls back; it stores from the start again.
  const pass_kind &kind = table_of(style, flags).kind;
  const quoting_style rerun_style = kind.escapes_on && kind.run_style == quoting_style::shell_always
                                        ? quoting_style::shell_escape_always
                                        : kind.run_style;
  return quote_pass(out, out_size, input, input_size, rerun_style,
                    flags & ~QUOTING_FLAG_OMIT_OUTER_QUOTES, nullptr, left_quote, right_quote,
                    memory);
}

// Quotes `input_size` bytes of `input` (SIZE_MAX: up to its NUL) in `style` into `out`, storing
// at most `out_size` bytes and the NUL only when it fits; returns the full length. Allocates
// nothing. A style outside the enumeration aborts.
inline size_t quotearg_buffer_restyled(char *out, size_t out_size, const char *input,
                                       size_t input_size, quoting_style style, int flags,
                                       const uint32_t *escaped_chars, const char *left_quote,
                                       const char *right_quote) {
  if (static_cast<unsigned>(style) >= style_count) abort();
  // Measured once, up front: every rule then sees the length, and so does a rerun.
  if (input_size == SIZE_MAX) input_size = strlen(input);
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(input);
  size_t length;
  if (style == quoting_style::literal) {
    length = quote_literal(out, out_size, input, input_size, flags);
  } else {
    length = quote_plain_input(out, out_size, bytes, input_size, style, flags, escaped_chars);
    if (length == SIZE_MAX) {
      take_locale_marks(style, left_quote, right_quote);  // once a call, for both passes
      length = quote_by_rules(out, out_size, bytes, input_size, style, flags, escaped_chars,
                              left_quote, right_quote);
    }
  }
  if (length < out_size) out[length] = '\0';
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
  take_locale_marks(style, left_quote, right_quote);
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
  take_locale_marks(style, left_quote, right_quote);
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
