// halto - quoting of arbitrary bytes for people, shells and C source.
#include "quotearg.h"

#include <ctype.h>
#include <errno.h>
#include <langinfo.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The letter of each letter escape, indexed by the byte (0x07 to 0x0D).
constexpr char escape_letters[] = "\0\0\0\0\0\0\0abtnvfr";

// The third bytes that make "??" a C trigraph.
bool is_trigraph_end(unsigned char b) {
  return memchr("!'()-/<=>", b, 9) != nullptr;
}

// How a style sets up the working state of a pass: its run style, whether escapes are on,
// whether the outer quotes are being left off, and which quotes it writes. The omit bit is
// QUOTING_FLAG_OMIT_OUTER_QUOTES.
enum class esc : unsigned char { off, on, unless_bit };
enum class omit : unsigned char { never, always, if_bit };
enum class marks : unsigned char { none, apostrophe, double_quote, locale_marks, custom };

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
    {qs::locale,              qs::locale,       esc::on,         omit::if_bit, marks::locale_marks},
    {qs::clocale,             qs::clocale,      esc::on,         omit::if_bit, marks::locale_marks},
    {qs::custom,              qs::custom,       esc::on,         omit::if_bit, marks::custom},
};
// clang-format on

constexpr bool rows_follow_the_enumeration() {
  for (size_t k = 0; k < sizeof style_setups / sizeof style_setups[0]; ++k)
    if (static_cast<size_t>(style_setups[k].style) != k) return false;
  return true;
}
static_assert(rows_follow_the_enumeration());
static_assert(sizeof style_setups / sizeof style_setups[0] ==
              static_cast<size_t>(quoting_style::custom) + 1);

// ---------------------------------------------------------------------------------------------
// Quotation marks of the locale.

constexpr char utf8_opening_mark[] = "\xE2\x80\x98";  // U+2018
constexpr char utf8_closing_mark[] = "\xE2\x80\x99";  // U+2019
constexpr char gb18030_opening_mark[] = "\xA1\xAE";   // U+2018
constexpr char gb18030_closing_mark[] = "\xA1\xAF";   // U+2019

// True when `name` is `expected` with its ASCII letters in either case; `expected` is upper case.
bool names_encoding(const char *name, const char *expected) {
  for (; *expected != '\0'; ++name, ++expected) {
    char c = *name;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != *expected) return false;
  }
  return *name == '\0';
}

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

// ---------------------------------------------------------------------------------------------
// The engine.

// The printable ASCII bytes that a pass writes as they are, with no rule of their own: either
// the bytes 0x20 to 0x7E less the excluded ones, or (in a shell run still omitting its quotes)
// only the always-safe class. Runs of them are copied in one go.
struct plain_set {
  bool safe_class_only;
  unsigned char excluded[4];  // '@' fills unused places: it is never plain, being of class other
};

[[gnu::always_inline]] inline bool is_plain(const plain_set &set, unsigned char b) {
  if (set.safe_class_only) return byte_classes.of[b] == byte_class::safe;
  return b >= 0x20 && b < 0x7F && b != set.excluded[0] && b != set.excluded[1] &&
         b != set.excluded[2] && b != set.excluded[3];
}

// What a pass takes from its style and the omit bit alone, worked out at compile time.
struct pass_settings {
  quoting_style run_style;
  bool escapes_on;
  bool omitting_quotes;
  bool escape_set_consulted;  // the tail looks bytes up in the extra escape set
  marks quote_marks;
  bool quotes_fixed;  // no locale or custom quotes
  const char *quote;  // the opening and closing quote of the apostrophe and double_quote marks
  plain_set plain;    // the first byte of a locale or custom closing quote, and '?', come later
  // The ASCII bytes that end a pass leaving its quotes off in the outer-quote fallback wherever
  // they stand, by bit: the byte value alone decides it.
  uint64_t fallback_bytes[2];
};

constexpr pass_settings make_pass_settings(const style_setup &setup, bool omit_bit) {
  pass_settings settings{};
  settings.run_style = setup.run_style;
  settings.escapes_on = setup.escapes == esc::on || (setup.escapes == esc::unless_bit && !omit_bit);
  settings.omitting_quotes =
      setup.omission == omit::always || (setup.omission == omit::if_bit && omit_bit);
  bool shell_run = setup.run_style == qs::shell_always;
  settings.escape_set_consulted = (settings.escapes_on && !shell_run) || settings.omitting_quotes;
  settings.quote_marks = setup.quote_marks;
  settings.quotes_fixed =
      setup.quote_marks != marks::locale_marks && setup.quote_marks != marks::custom;
  if (setup.quote_marks == marks::apostrophe) settings.quote = "'";
  if (setup.quote_marks == marks::double_quote) settings.quote = "\"";
  // The bytes that can go out in runs: every rule that could touch one of them is excluded.
  settings.plain = plain_set{false, {'@', '@', '@', '@'}};
  if (shell_run && settings.omitting_quotes)
    settings.plain.safe_class_only = true;
  else
    settings.plain.excluded[0] = shell_run ? '\'' : '\\';
  if (setup.quote_marks == marks::double_quote) settings.plain.excluded[1] = '"';  // checked
  if (settings.omitting_quotes) {
    for (int b = 0; b < 0x80; ++b) {
      byte_class c = byte_classes.of[b];
      bool falls_back =
          (settings.escapes_on && (c == byte_class::nul || c == byte_class::letter_escape ||
                                   c == byte_class::shell_letter_escape)) ||
          (shell_run && (c == byte_class::shell_letter_escape || c == byte_class::backslash ||
                         c == byte_class::question_mark || c == byte_class::apostrophe ||
                         c == byte_class::shell_special)) ||
          (settings.escapes_on && !shell_run && setup.quote_marks == marks::double_quote &&
           b == '"');  // the closing quote
      if (falls_back) settings.fallback_bytes[b / 64] |= uint64_t{1} << (b % 64);
    }
  }
  return settings;
}

struct pass_settings_table {
  pass_settings of[sizeof style_setups / sizeof style_setups[0]][2];  // [style][omit bit]
};

constexpr pass_settings_table make_pass_settings_table() {
  pass_settings_table table{};
  for (size_t k = 0; k < sizeof style_setups / sizeof style_setups[0]; ++k)
    for (int omit_bit = 0; omit_bit < 2; ++omit_bit)
      table.of[k][omit_bit] = make_pass_settings(style_setups[k], omit_bit != 0);
  return table;
}

constexpr pass_settings_table settings_table = make_pass_settings_table();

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

// The vector form of is_plain, its constants made once per run.
struct plain_classifier {
  bool safe_class_only;
  __m128i excluded0, excluded1, excluded2, excluded3;
};

plain_classifier make_plain_classifier(const plain_set &set) {
  auto broadcast = [](unsigned char b) { return _mm_set1_epi8(static_cast<char>(b)); };
  return plain_classifier{set.safe_class_only, broadcast(set.excluded[0]),
                          broadcast(set.excluded[1]), broadcast(set.excluded[2]),
                          broadcast(set.excluded[3])};
}

// Bit k is set when byte k of the 16 at `p` is plain.
unsigned plain_bits(const plain_classifier &classifier, const unsigned char *p) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  __m128i plain;
  if (classifier.safe_class_only) {
    __m128i letters = bytes_in_range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    __m128i marks_and_digits = bytes_in_range(v, '+', ':');
    plain = _mm_or_si128(
        _mm_or_si128(letters, marks_and_digits),
        _mm_or_si128(bytes_equal(v, '%'), _mm_or_si128(bytes_equal(v, ']'), bytes_equal(v, '_'))));
  } else {
    __m128i excluded = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, classifier.excluded0),
                                                 _mm_cmpeq_epi8(v, classifier.excluded1)),
                                    _mm_or_si128(_mm_cmpeq_epi8(v, classifier.excluded2),
                                                 _mm_cmpeq_epi8(v, classifier.excluded3)));
    plain = _mm_andnot_si128(excluded, bytes_in_range(v, 0x20, 0x7E));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(plain));
}
#endif

// What the character-set functions have answered during one call, kept for its passes: the
// answers do not depend on the style. Bytes whose answer holds wherever they stand are kept by
// bit, and of those the printable ones. See measure_sequence.
struct charset_answers {
  signed char multibyte;  // MB_CUR_MAX > 1; -1 until asked (ask_locale), at most once a call
  bool utf8;              // the locale's encoding is UTF-8; set with `multibyte`
  uint64_t byte_known[4];
  uint64_t byte_printable[4];
  uint64_t byte_can_lead[4];  // bytes 0x80 and up found able to begin a character
};

// The working state of one pass.
struct quoting_pass {
  char *out;
  size_t out_size;
  size_t length;  // bytes produced so far, stored or not
  const unsigned char *input;
  size_t input_size;  // measured: never SIZE_MAX
  int flags;
  const uint32_t *escape_set;  // the extra escape set where the tail consults it, else null
  quoting_style run_style;
  bool escapes_on;
  bool omitting_quotes;
  bool check_closing_quote;  // escapes on, no shell run, a nonempty closing quote
  bool copy_plain_runs;      // the extra escape set cannot touch a plain byte
  plain_set plain;
  const char *closing_quote;  // null for none
  size_t closing_quote_length;
  bool dollar_segment_open;
  bool escape_started;      // for the current position
  bool closing_quote_here;  // for the current position
  charset_answers *answers;  // shared by a call's passes
};

// What follows a byte rule.
enum class next_step { escaped_byte, plain_byte, next_position, fallback };

inline void put(quoting_pass &p, char b) {
  if (p.length < p.out_size) p.out[p.length] = b;
  ++p.length;
}

// Stores what fits of `count` bytes at index `length` of `out`; returns the index after them.
size_t store_at(char *out, size_t out_size, size_t length, const void *bytes, size_t count) {
  if (length < out_size) {
    size_t room = out_size - length;
    memcpy(out + length, bytes, count < room ? count : room);
  }
  return length + count;
}

inline void put_bytes(quoting_pass &p, const void *bytes, size_t count) {
  // When all of them fit, one copy with no check per byte.
  if (p.length < p.out_size && p.out_size - p.length >= count) {
    memcpy(p.out + p.length, bytes, count);
    p.length += count;
    return;
  }
  if (count > 8) {
    p.length = store_at(p.out, p.out_size, p.length, bytes, count);
    return;
  }
  // Quotes and short runs: cheaper byte by byte than through a call of memcpy.
  for (size_t k = 0; k < count; ++k) put(p, static_cast<const char *>(bytes)[k]);
}

// Ends an open dollar segment before a byte written without an escape.
inline void close_dollar_segment(quoting_pass &p) {
  if (p.dollar_segment_open && !p.escape_started) {
    put(p, '\'');
    put(p, '\'');
    p.dollar_segment_open = false;
  }
}

// Writes the backslash of an escape, first opening a dollar segment in a shell run; false when
// the pass must end in the outer-quote fallback instead.
[[nodiscard]] inline bool begin_escape(quoting_pass &p) {
  if (p.omitting_quotes) return false;
  p.escape_started = true;
  if (p.run_style == quoting_style::shell_always && !p.dollar_segment_open) {
    put(p, '\'');
    put(p, '$');
    put(p, '\'');
    p.dollar_segment_open = true;
  }
  put(p, '\\');
  return true;
}

// The end of the run of plain bytes that starts at `i`.
size_t plain_run_end(const plain_set &set, const unsigned char *input, size_t i, size_t n) {
#ifdef __SSE2__
  const plain_classifier classifier = make_plain_classifier(set);
  for (; n - i >= 16; i += 16) {
    unsigned bits = plain_bits(classifier, input + i);
    if (bits != 0xFFFF) return i + static_cast<unsigned>(__builtin_ctz(~bits));
  }
#endif
  while (i < n && is_plain(set, input[i])) ++i;
  return i;
}

inline next_step tail(const quoting_pass &p, unsigned char b) {
  bool in_escape_set = p.escape_set != nullptr && ((p.escape_set[b / 32] >> (b % 32)) & 1) != 0;
  if (in_escape_set || p.closing_quote_here) return next_step::escaped_byte;
  return next_step::plain_byte;
}

// Whether the `n` bytes that mbrtowc, from `state`, found to be the start of a character cut
// off by the end of the input could still begin one: whether some further byte keeps them
// valid. The C library's GB18030 calls two bytes of a four-byte form incomplete whatever
// follows them, an ASCII byte included; such bytes are invalid instead, and go on by their own
// rules, not as one sequence. Asked only at the end of an input.
bool could_be_completed(const unsigned char *bytes, size_t n, const mbstate_t &state) {
  char extended[MB_LEN_MAX + 1];
  if (n >= sizeof extended) return true;
  memcpy(extended, bytes, n);
  for (int next = 0; next < 256; ++next) {
    extended[n] = static_cast<char>(next);
    mbstate_t trial = state;
    wchar_t w;
    if (mbrtowc(&w, extended, n + 1, &trial) != static_cast<size_t>(-1)) return true;
  }
  return false;
}

// Whether byte `b` alone, from the initial state, is refused as the start of any character: the
// converter then refuses it whatever follows.
bool invalid_by_itself(unsigned char b) {
  mbstate_t state;
  memset(&state, 0, sizeof state);
  wchar_t w;
  const char byte = static_cast<char>(b);
  return mbrtowc(&w, &byte, 1, &state) == static_cast<size_t>(-1);
}

// The number of bytes of the UTF-8 character at `s`, `n` bytes long, with the character in
// `w`; -1 when its first byte, or its first two, cannot begin one. It decides only the forms
// where that is what mbrtowc gives from the initial state of a UTF-8 locale, and leaves every
// other case to mbrtowc by returning 0. A test compares the two over all short sequences.
inline size_t utf8_character(const unsigned char *s, size_t n, wchar_t &w) {
  // Forms shorter than these are invalid.
  static constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  const unsigned char lead = s[0];
  size_t length;
  uint32_t value;
  if (lead >= 0x01 && lead <= 0x7F) {
    w = static_cast<wchar_t>(lead);
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u;
  } else if (lead >= 0x80 && lead <= 0xC1) {
    return static_cast<size_t>(-1);  // a continuation byte, or the lead of an overlong form
  } else if (lead == 0) {
    return 0;
  } else {
    length = 0, value = 0;  // the lead of a form above U+10FFFF, which the C library may take
  }
  auto continuation = [](unsigned char c) { return c >= 0x80 && c <= 0xBF; };
  if (n < 2) return 0;
  if (!continuation(s[1])) return static_cast<size_t>(-1);
  if (length == 0 || n < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    if (!continuation(s[k])) return 0;
    value = value << 6 | (s[k] & 0x3Fu);
  }
  if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
    return 0;
  w = static_cast<wchar_t>(value);
  return length;
}

// Asks the locale, once a call, whether it is multibyte and whether its encoding is UTF-8.
void ask_locale(charset_answers &a) {
  if (a.multibyte >= 0) return;
  a.multibyte = MB_CUR_MAX > 1;
  // The C library's own name for its encoding: the one that mbrtowc follows.
  a.utf8 = a.multibyte != 0 && names_encoding(nl_langinfo(CODESET), "UTF-8");
}

// Keeps byte `b` as unprintable for the rest of the call when it is invalid by itself; the
// other answer is kept too, so that a byte is asked about once a call. (The bytes that UTF-8
// refuses by themselves, quick_measure knows without asking.)
void keep_if_invalid_by_itself(charset_answers &a, unsigned char b) {
  const uint64_t bit = uint64_t{1} << (b % 64);
  if ((a.byte_can_lead[b / 64] & bit) != 0) return;
  if (invalid_by_itself(b))
    a.byte_known[b / 64] |= bit;
  else
    a.byte_can_lead[b / 64] |= bit;
}

// What measure_sequence finds for the byte `b` of class other at `i` of the `n` bytes at
// `input`, where that is quick to know: a byte whose answer is kept, any byte of a single-byte
// locale, and in UTF-8 the forms that utf8_character decides. False, with nothing found, for
// the rest.
[[gnu::always_inline]] inline bool quick_measure(charset_answers &a, const unsigned char *input,
                                                 size_t n, size_t i, unsigned char b, size_t &m,
                                                 bool &printable) {
  const uint64_t bit = uint64_t{1} << (b % 64);
  if ((a.byte_known[b / 64] & bit) != 0) {
    m = a.multibyte != 0 && b >= 0x80 ? 0 : 1;
    printable = (a.byte_printable[b / 64] & bit) != 0;
    return true;
  }
  if (a.multibyte < 0) ask_locale(a);
  if (a.multibyte == 0) {
    m = 1;
    printable = isprint(b) != 0;
    a.byte_known[b / 64] |= bit;
    if (printable) a.byte_printable[b / 64] |= bit;
    return true;
  }
  if (!a.utf8) return false;
  wchar_t w;
  if (b != 0 && b < 0x80) {  // a character of its own, as utf8_character finds
    printable = iswprint(static_cast<wint_t>(b)) != 0;
    m = 1;
    a.byte_known[b / 64] |= bit;
    if (printable) a.byte_printable[b / 64] |= bit;
    return true;
  }
  if (b <= 0xC1) {  // a continuation byte or an overlong lead: invalid by itself
    printable = false;
    m = 0;
    a.byte_known[b / 64] |= bit;
    return true;
  }
  size_t r = utf8_character(input + i, n - i, w);
  if (r == static_cast<size_t>(-1)) {
    printable = false;
    m = 0;
    keep_if_invalid_by_itself(a, b);
    return true;
  }
  if (r == 0) return false;
  // A continuation byte is never one that a shell reads as special.
  printable = iswprint(static_cast<wint_t>(w)) != 0;
  m = r;
  return true;
}

// The length `m` of the character sequence at `i` and whether it is printable; false when the
// pass must take the outer-quote fallback instead.
[[gnu::noinline]] bool measure_sequence(quoting_pass &p, size_t i, size_t &m, bool &printable) {
  unsigned char b = p.input[i];
  ask_locale(*p.answers);
  // Some answers hold wherever the byte stands and are kept for the rest of the call: in a
  // single-byte locale every byte's; in a multibyte one an ASCII byte's that makes a whole
  // character from the initial state (m is 1), and a byte's that is invalid by itself (m is 0).
  if (quick_measure(*p.answers, p.input, p.input_size, i, b, m, printable))
    return true;  // a single-byte locale always
  const uint64_t bit = uint64_t{1} << (b % 64);
  auto keep = [&p, b, bit](bool byte_printable) {
    p.answers->byte_known[b / 64] |= bit;
    if (byte_printable) p.answers->byte_printable[b / 64] |= bit;
  };

  mbstate_t state;
  memset(&state, 0, sizeof state);
  m = 0;
  printable = true;
  for (;;) {
    wchar_t w;
    size_t start = i + m;
    mbstate_t before = state;
    // In UTF-8, quick_measure has decoded by hand every form that utf8_character can.
    size_t r = mbrtowc(&w, reinterpret_cast<const char *>(p.input) + start,
                       p.input_size - start, &state);
    if (r == 0) return true;
    if (r == static_cast<size_t>(-2) &&
        !could_be_completed(p.input + start, p.input_size - start, before))
      r = static_cast<size_t>(-1);
    if (r == static_cast<size_t>(-1)) {
      printable = false;
      if (m == 0 && b >= 0x80) keep_if_invalid_by_itself(*p.answers, b);
      return true;
    }
    if (r == static_cast<size_t>(-2)) {
      printable = false;
      while (i + m < p.input_size && p.input[i + m] != '\0') ++m;
      return true;
    }
    // A shell reads these bytes as special even inside a character of such an encoding.
    if (p.run_style == quoting_style::shell_always && p.omitting_quotes)
      for (size_t j = start + 1; j < start + r; ++j)
        if (memchr("[\\^`|", p.input[j], 5) != nullptr) return false;
    bool character_printable = iswprint(static_cast<wint_t>(w)) != 0;
    if (!character_printable) printable = false;
    m += r;
    bool initial_state = mbsinit(&state) != 0;
    if (m == 1 && b < 0x80 && initial_state) keep(character_printable);
    if (initial_state) return true;
  }
}

// The three octal digits of byte `b`, after the backslash of its escape.
inline void put_octal_digits(quoting_pass &p, unsigned char b) {
  const char digits[3] = {static_cast<char>('0' + (b >> 6)),
                          static_cast<char>('0' + ((b >> 3) & 7)),
                          static_cast<char>('0' + (b & 7))};
  put_bytes(p, digits, 3);
}

// The `m` bytes at `i` of a printable sequence of more than one byte, written as they are but
// the last, which is left in `b` with `i` at it.
next_step printable_sequence(quoting_pass &p, size_t &i, size_t m, unsigned char &b) {
  if (p.closing_quote_here) {
    put(p, '\\');
    p.closing_quote_here = false;
  }
  close_dollar_segment(p);
  put_bytes(p, p.input + i, m - 1);
  i += m - 1;
  b = p.input[i];
  return next_step::plain_byte;
}

// The step for the sequence of `m` bytes at `i` that measure_sequence found, its first byte
// `b` of class other. On a plain_byte result, `i` is at the last byte of the sequence and `b`
// holds what is still to be written for it.
inline next_step sequence_step(quoting_pass &p, size_t &i, unsigned char &b, size_t m,
                               bool printable) {
  bool escape_bytes = p.escapes_on && !printable;
  if (m <= 1 && !escape_bytes) return tail(p, b);

  if (!escape_bytes) return printable_sequence(p, i, m, b);
  size_t limit = i + m;
  for (;;) {
    if (!begin_escape(p)) return next_step::fallback;
    put_octal_digits(p, b);
    if (limit <= i + 1) return next_step::next_position;
    b = p.input[++i];
  }
}

// A byte of class other at `i` and the characters it begins.
next_step character_sequence(quoting_pass &p, size_t &i, unsigned char &b) {
  size_t m;
  bool printable;
  if (!measure_sequence(p, i, m, printable)) return next_step::fallback;
  return sequence_step(p, i, b, m, printable);
}

// The rule of b's class at position `i`; it may advance `i` and change `b` for the step after.
next_step byte_rule(quoting_pass &p, size_t &i, unsigned char &b) {
  const bool shell_run = p.run_style == quoting_style::shell_always;
  const bool e = p.escapes_on;
  const bool o = p.omitting_quotes;
  switch (byte_classes.of[b]) {
    case byte_class::nul:
      if (e) {
        if (!begin_escape(p)) return next_step::fallback;
        if (!shell_run && i + 1 < p.input_size && p.input[i + 1] >= '0' && p.input[i + 1] <= '9') {
          put(p, '0');
          put(p, '0');
        }
        b = '0';
        return tail(p, b);
      }
      if ((p.flags & QUOTING_FLAG_OMIT_NULS) != 0) return next_step::next_position;
      return tail(p, b);

    case byte_class::shell_letter_escape:
      if (shell_run && o) return next_step::fallback;
      [[fallthrough]];
    case byte_class::letter_escape:
      if (!e) return tail(p, b);
      b = static_cast<unsigned char>(escape_letters[b]);
      return next_step::escaped_byte;

    case byte_class::backslash:
      if (shell_run) return o ? next_step::fallback : next_step::plain_byte;
      if (e && o && p.closing_quote_length > 0) return next_step::plain_byte;
      return e ? next_step::escaped_byte : tail(p, b);

    case byte_class::question_mark:
      if (shell_run) return o ? next_step::fallback : tail(p, b);
      if (p.run_style == quoting_style::c && (p.flags & QUOTING_FLAG_BREAK_TRIGRAPHS) != 0 &&
          i + 2 < p.input_size && p.input[i + 1] == '?' && is_trigraph_end(p.input[i + 2])) {
        if (o) return next_step::fallback;
        put_bytes(p, "?\"\"?", 4);
        i += 2;
        b = p.input[i];
      }
      return tail(p, b);

    case byte_class::apostrophe:
      if (shell_run) {
        if (o) return next_step::fallback;
        put_bytes(p, "'\\'", 3);
        p.dollar_segment_open = false;
      }
      return tail(p, b);

    case byte_class::brace:
      if (p.input_size != 1) return tail(p, b);
      [[fallthrough]];
    case byte_class::hash_or_tilde:
      if (i != 0) return tail(p, b);
      [[fallthrough]];
    case byte_class::shell_special:
      if (shell_run && o) return next_step::fallback;
      return tail(p, b);

    case byte_class::safe:
      return tail(p, b);

    case byte_class::other:
      return character_sequence(p, i, b);
  }
  return tail(p, b);
}

// The rules at position `i` for byte `b`, through the pass record; false for the outer-quote
// fallback. Leaves `i` at the last byte that the position took.
bool rules_at(quoting_pass &p, size_t &i, unsigned char b) {
  next_step step = byte_rule(p, i, b);
  switch (step) {
    case next_step::fallback:
      return false;
    case next_step::escaped_byte:
      if (!begin_escape(p)) return false;
      put(p, static_cast<char>(b));
      break;
    case next_step::plain_byte:
      close_dollar_segment(p);
      put(p, static_cast<char>(b));
      break;
    case next_step::next_position:
      break;
  }
  return true;
}

// The output of run_pass's short way, kept apart from the pass record so that it can live in
// registers.
struct output_state {
  char *out;
  size_t out_size;
  size_t length;
  bool dollar_segment_open;
  bool omitting_quotes;
  bool shell_run;
};

[[gnu::always_inline]] inline void emit(output_state &o, char c) {
  if (o.length < o.out_size) o.out[o.length] = c;
  ++o.length;
}

// Writes the `count` bytes at `bytes`, a few, with one test of the room when they all fit.
[[gnu::always_inline]] inline void emit_few(output_state &o, const char *bytes, size_t count) {
  if (o.length < o.out_size && o.out_size - o.length >= count) {
    for (size_t k = 0; k < count; ++k) o.out[o.length + k] = bytes[k];
    o.length += count;
    return;
  }
  for (size_t k = 0; k < count; ++k) emit(o, bytes[k]);
}

// emit_escape where the output may run out of room: stores what fits, byte by byte, and returns
// the length after the escape. Out of line: it is rarely needed.
[[gnu::noinline]] size_t emit_escape_near_the_end(char *out, size_t out_size, size_t length,
                                                  bool open_segment, size_t count, char a, char b,
                                                  char c) {
  const char text[7] = {'\'', '$', '\'', '\\', a, b, c};
  size_t first = open_segment ? 0 : 3;
  for (size_t k = first; k < 4 + count; ++k) {
    if (length < out_size) out[length] = text[k];
    ++length;
  }
  return length;
}

// An escape: its backslash, after the opening of a dollar segment in a shell run, then the
// `count` bytes `a`, `b`, `c` (a letter, or three octal digits). False when quotes are being
// left off, where an escape ends the pass in the fallback instead. The bytes go straight to
// the output when there is room for them all.
[[gnu::always_inline]] inline bool emit_escape(output_state &o, size_t count, char a, char b,
                                               char c) {
  if (o.omitting_quotes) return false;
  const bool open_segment = o.shell_run && !o.dollar_segment_open;
  o.dollar_segment_open = o.dollar_segment_open || open_segment;
  if (o.length < o.out_size && o.out_size - o.length >= 7) {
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
    return true;
  }
  o.length = emit_escape_near_the_end(o.out, o.out_size, o.length, open_segment, count, a, b, c);
  return true;
}

[[gnu::always_inline]] inline bool emit_escape_letter(output_state &o, char letter) {
  return emit_escape(o, 1, letter, 0, 0);
}

[[gnu::always_inline]] inline bool emit_octal_escape(output_state &o, unsigned char c) {
  return emit_escape(o, 3, static_cast<char>('0' + (c >> 6)),
                     static_cast<char>('0' + ((c >> 3) & 7)), static_cast<char>('0' + (c & 7)));
}

// The two apostrophes that end an open dollar segment before bytes written as they are.
[[gnu::always_inline]] inline void emit_segment_end(output_state &o) {
  if (o.dollar_segment_open) {
    emit_few(o, "''", 2);
    o.dollar_segment_open = false;
  }
}

// The tail of the rules for byte `c` written as it is: escaped when it is in the extra escape
// set or begins the closing quote.
[[gnu::always_inline]] inline bool emit_tail(output_state &o, const uint32_t *escape_set,
                                             unsigned char c, bool closing_quote_here) {
  bool in_escape_set = escape_set != nullptr && ((escape_set[c / 32] >> (c % 32)) & 1) != 0;
  if (in_escape_set || closing_quote_here) return emit_escape_letter(o, static_cast<char>(c));
  emit_segment_end(o);
  emit(o, static_cast<char>(c));
  return true;
}

// Runs the rules over the whole input; false when the pass ends in the outer-quote fallback.
// The bytes of binary data and text that most inputs hold take a short way, with the output
// state and the settings in locals: plain runs, bytes of class other whose sequence
// quick_measure finds, letter escapes (but \t, \n and \r where a shell run leaves its quotes
// off: they end it), and NUL bytes (but where their escape's digit is in the extra escape set).
// Every other position goes through rules_at, the output state handed over to the pass record
// and back.
bool run_pass(quoting_pass &p) {
  const unsigned char *const input = p.input;
  const size_t n = p.input_size;
  const bool escapes_on = p.escapes_on;
  const uint32_t *const escape_set = p.escape_set;
  const bool copy_plain_runs = p.copy_plain_runs;
  const plain_set plain = p.plain;
  const char *const closing_quote = p.check_closing_quote ? p.closing_quote : nullptr;
  const size_t closing_quote_length = p.closing_quote_length;
  charset_answers &answers = *p.answers;
  output_state o = {p.out,
                    p.out_size,
                    p.length,
                    p.dollar_segment_open,
                    p.omitting_quotes,
                    p.run_style == quoting_style::shell_always};
  const bool omit_nuls = (p.flags & QUOTING_FLAG_OMIT_NULS) != 0;

  size_t i = 0;
  while (i < n) {
    unsigned char b = input[i];
    if (copy_plain_runs && is_plain(plain, b)) {
      size_t end = plain_run_end(plain, input, i, n);
      emit_segment_end(o);
      o.length = store_at(o.out, o.out_size, o.length, input + i, end - i);
      i = end;
      continue;
    }
    bool closing_quote_here = false;
    if (closing_quote != nullptr && b == static_cast<unsigned char>(closing_quote[0]) &&
        n - i >= closing_quote_length &&
        memcmp(input + i, closing_quote, closing_quote_length) == 0) {
      if (o.omitting_quotes) return false;
      closing_quote_here = true;
    }
    const byte_class c = byte_classes.of[b];
    size_t m;
    bool printable;
    if (c == byte_class::other && quick_measure(answers, input, n, i, b, m, printable)) {
      if (m <= 1) {
        if (escapes_on && !printable) {
          if (!emit_octal_escape(o, b)) return false;
        } else if (!emit_tail(o, escape_set, b, closing_quote_here)) {
          return false;
        }
        ++i;
        continue;
      }
      if (printable || !escapes_on) {
        if (closing_quote_here) emit(o, '\\');
        emit_segment_end(o);
        emit_few(o, reinterpret_cast<const char *>(input + i), m);
      } else {
        for (size_t k = 0; k < m; ++k)
          if (!emit_octal_escape(o, input[i + k])) return false;
      }
      i += m;
      continue;
    }
    if (c == byte_class::nul && escapes_on && !closing_quote_here &&
        (escape_set == nullptr || ((escape_set['0' / 32] >> ('0' % 32)) & 1) == 0)) {
      // \0, or \000 before a digit outside a shell run, so that the digit is not read into it.
      bool digit_next = !o.shell_run && i + 1 < n && input[i + 1] >= '0' && input[i + 1] <= '9';
      if (!emit_escape(o, digit_next ? 3 : 1, '0', '0', '0')) return false;
      ++i;
      continue;
    }
    const bool letter =
        c == byte_class::letter_escape ||
        (c == byte_class::shell_letter_escape && !(o.shell_run && o.omitting_quotes));
    if (letter || (c == byte_class::nul && !escapes_on)) {
      if (letter && escapes_on) {
        if (!emit_escape_letter(o, escape_letters[b])) return false;
      } else if (c != byte_class::nul || !omit_nuls) {
        if (!emit_tail(o, escape_set, b, closing_quote_here)) return false;
      }
      ++i;
      continue;
    }
    p.length = o.length;
    p.dollar_segment_open = o.dollar_segment_open;
    p.escape_started = false;
    p.closing_quote_here = closing_quote_here;
    if (!rules_at(p, i, b)) return false;
    o.length = p.length;
    o.dollar_segment_open = p.dollar_segment_open;
    ++i;
  }
  p.length = o.length;
  p.dollar_segment_open = o.dollar_segment_open;
  if (o.shell_run && o.omitting_quotes && o.length == 0) return false;
  if (p.closing_quote != nullptr && !o.omitting_quotes)
    put_bytes(p, p.closing_quote, p.closing_quote_length);
  return true;
}

// The literal style: each byte stands for itself, and NUL bytes are dropped on request.
inline size_t quote_literal(char *out, size_t out_size, const char *input, size_t input_size,
                            int flags) {
  size_t length = 0;
  if ((flags & QUOTING_FLAG_OMIT_NULS) == 0) {
    length = store_at(out, out_size, length, input, input_size);
  } else {
    const char *end = input + input_size;
    while (input < end) {
      const char *nul =
          static_cast<const char *>(memchr(input, '\0', static_cast<size_t>(end - input)));
      const char *stop = nul != nullptr ? nul : end;
      length = store_at(out, out_size, length, input, static_cast<size_t>(stop - input));
      input = stop + (nul != nullptr);
    }
  }
  if (length < out_size) out[length] = '\0';
  return length;
}

const pass_settings &settings_of(quoting_style style, int flags) {
  return settings_table
      .of[static_cast<unsigned>(style)][(flags & QUOTING_FLAG_OMIT_OUTER_QUOTES) != 0];
}

// The plain bytes of a pass with `settings` and `flags`, before a run-time closing quote.
plain_set plain_bytes(const pass_settings &settings, int flags) {
  plain_set plain = settings.plain;
  if (settings.run_style == quoting_style::c && (flags & QUOTING_FLAG_BREAK_TRIGRAPHS) != 0)
    plain.excluded[2] = '?';
  return plain;
}

// Whether the extra escape set, where consulted, holds no plain byte.
bool spares_plain_bytes(const uint32_t *escape_set) {
  // Words 1 to 3 hold the bits of the bytes 0x20 to 0x7F.
  return escape_set == nullptr || (escape_set[1] | escape_set[2] | escape_set[3]) == 0;
}

// Most inputs need nothing but their quotes: when every byte is plain in a style whose quotes
// are fixed, the text is the opening quote, the input and the closing quote. Stores it and
// returns its length in that case; returns SIZE_MAX, storing nothing, otherwise.
size_t quote_plain_input(char *out, size_t out_size, const char *input, size_t input_size,
                         quoting_style style, int flags, const uint32_t *escaped_chars) {
  const pass_settings &settings = settings_of(style, flags);
  if (!settings.quotes_fixed) return SIZE_MAX;
  if (settings.escape_set_consulted && !spares_plain_bytes(escaped_chars)) return SIZE_MAX;
  // An empty input brings in the quotes of a shell run, through the fallback.
  if (input_size == 0 && settings.run_style == quoting_style::shell_always) return SIZE_MAX;
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(input);
  const plain_set plain = plain_bytes(settings, flags);
  // Binary data and escapes mostly show at once.
  if (input_size > 0 && !is_plain(plain, bytes[0])) return SIZE_MAX;
  if (plain_run_end(plain, bytes, 0, input_size) != input_size) return SIZE_MAX;
  bool quoted = settings.quote != nullptr && !settings.omitting_quotes;
  size_t length = 0;
  if (quoted && length++ < out_size) out[0] = settings.quote[0];
  length = store_at(out, out_size, length, input, input_size);
  if (quoted && length < out_size) out[length] = settings.quote[0];
  length += quoted;
  if (length < out_size) out[length] = '\0';
  return length;
}

// One pass over the rules in `style`; SIZE_MAX when it ends in the outer-quote fallback, else
// the length, the NUL stored when it fits. `input_size` is measured.
size_t quote_pass(char *out, size_t out_size, const char *input, size_t input_size,
                  quoting_style style, int flags, const uint32_t *escaped_chars,
                  const char *left_quote, const char *right_quote, charset_answers &answers) {
  const pass_settings &settings = settings_of(style, flags);
  const uint32_t *escape_set = settings.escape_set_consulted ? escaped_chars : nullptr;
  // Every member set one by one: clearing the whole record first costs more than a short pass.
  quoting_pass p;
  p.out = out;
  p.out_size = out_size;
  p.length = 0;
  p.input = reinterpret_cast<const unsigned char *>(input);
  p.input_size = input_size;
  p.flags = flags;
  p.escape_set = escape_set;
  p.run_style = settings.run_style;
  p.escapes_on = settings.escapes_on;
  p.omitting_quotes = settings.omitting_quotes;
  p.copy_plain_runs = spares_plain_bytes(escape_set);
  p.plain = plain_bytes(settings, flags);
  p.dollar_segment_open = false;
  p.escape_started = false;
  p.closing_quote_here = false;
  p.answers = &answers;

  const char *opening_quote = settings.quote;
  p.closing_quote = settings.quote;
  if (settings.quote_marks == marks::locale_marks) {
    opening_quote = gettext_quote(opening_mark_message, style);
    p.closing_quote = gettext_quote(closing_mark_message, style);
  } else if (settings.quote_marks == marks::custom) {
    opening_quote = left_quote;
    p.closing_quote = right_quote;
  }
  // The fixed quotes are one byte long.
  p.closing_quote_length = p.closing_quote == nullptr ? 0
                           : settings.quotes_fixed    ? 1
                                                      : strlen(p.closing_quote);
  if (!p.omitting_quotes && opening_quote != nullptr) {
    if (settings.quotes_fixed)
      put(p, opening_quote[0]);
    else
      put_bytes(p, opening_quote, strlen(opening_quote));
  }
  p.check_closing_quote =
      p.escapes_on && p.run_style != quoting_style::shell_always && p.closing_quote_length > 0;
  if (p.check_closing_quote) p.plain.excluded[1] = static_cast<unsigned char>(p.closing_quote[0]);

  if (!run_pass(p)) return SIZE_MAX;
  if (p.length < out_size) out[p.length] = '\0';
  return p.length;
}

// Whether a pass with `settings` would certainly end in the outer-quote fallback, found by
// looking for a byte that ends it wherever it stands. In a single-byte locale and in UTF-8 no
// character takes an ASCII byte in, so the pass reaches such a byte as a position of its own,
// unless it falls back before. In UTF-8 the first byte above ASCII is also a position of its
// own; when it cannot begin a character either, and escapes are on, it needs one. The pass can
// then be left out.
bool certain_fallback(const pass_settings &settings, const char *input, size_t input_size,
                      charset_answers &answers) {
  if (!settings.omitting_quotes) return false;
  const uint64_t *bits = settings.fallback_bytes;
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(input);
  bool first_above_ascii = true;
  for (size_t i = 0; i < input_size; ++i) {
    unsigned char b = bytes[i];
    if (b < 0x80) {
      if (((bits[b / 64] >> (b % 64)) & 1) == 0) continue;
      ask_locale(answers);
      return answers.multibyte == 0 || answers.utf8;
    }
    if (first_above_ascii) {
      first_above_ascii = false;
      if (settings.escapes_on && b <= 0xC1) {  // a continuation byte or an overlong lead
        ask_locale(answers);
        if (answers.utf8) return true;
      }
    }
  }
  return false;
}

// Every style but literal: a pass over the rules, and the rerun if it ends in the outer-quote
// fallback (never literal either). `input_size` is measured. Kept out of line, so that literal
// calls stay cheap.
[[gnu::noinline]] size_t quote_by_rules(char *out, size_t out_size, const char *input,
                                        size_t input_size, quoting_style style, int flags,
                                        const uint32_t *escaped_chars, const char *left_quote,
                                        const char *right_quote) {
  charset_answers answers;
  answers.multibyte = -1;
  answers.utf8 = false;
  for (int k = 0; k < 4; ++k)
    answers.byte_known[k] = answers.byte_printable[k] = answers.byte_can_lead[k] = 0;
  const pass_settings &settings = settings_of(style, flags);
  if (!certain_fallback(settings, input, input_size, answers)) {
    size_t length = quote_pass(out, out_size, input, input_size, style, flags, escaped_chars,
                               left_quote, right_quote, answers);
    if (length != SIZE_MAX) return length;
  }
  quoting_style rerun_style =
      settings.escapes_on && settings.run_style == quoting_style::shell_always
          ? quoting_style::shell_escape_always
          : settings.run_style;
  // The rerun never falls back: it writes its quotes.
  return quote_pass(out, out_size, input, input_size, rerun_style,
                    flags & ~QUOTING_FLAG_OMIT_OUTER_QUOTES, nullptr, left_quote, right_quote,
                    answers);
}

// Quotes `input_size` bytes of `input` (SIZE_MAX: up to its NUL) in `style` into `out`, storing
// at most `out_size` bytes and the NUL only when it fits; returns the full length. Allocates
// nothing. A style outside the enumeration aborts.
inline size_t quotearg_buffer_restyled(char *out, size_t out_size, const char *input,
                                       size_t input_size, quoting_style style, int flags,
                                       const uint32_t *escaped_chars, const char *left_quote,
                                       const char *right_quote) {
  if (static_cast<unsigned>(style) >= sizeof style_setups / sizeof style_setups[0]) abort();
  // Measured once, up front: every rule then sees the length, and so does a rerun.
  if (input_size == SIZE_MAX) input_size = strlen(input);
  if (style == quoting_style::literal)
    return quote_literal(out, out_size, input, input_size, flags);
  size_t length = quote_plain_input(out, out_size, input, input_size, style, flags, escaped_chars);
  if (length != SIZE_MAX) return length;
  return quote_by_rules(out, out_size, input, input_size, style, flags, escaped_chars, left_quote,
                        right_quote);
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
  // The locale's marks are looked up once for both runs: with them as its quotes, the custom
  // style quotes exactly as the locale styles do.
  quoting_style style = opts->style;
  const char *left_quote = opts->left_quote;
  const char *right_quote = opts->right_quote;
  if (style == quoting_style::locale || style == quoting_style::clocale) {
    left_quote = gettext_quote(opening_mark_message, style);
    right_quote = gettext_quote(closing_mark_message, style);
    style = quoting_style::custom;
  }
  size_t length = quotearg_buffer_restyled(s.buffer, s.capacity, input, input_size, style,
                                           flags, opts->escaped_chars, left_quote, right_quote);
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
  size_t length =
      quotearg_buffer_restyled(nullptr, 0, input, input_size, options->style, flags,
                               options->escaped_chars, options->left_quote, options->right_quote);
  char *block = xcharalloc(length + 1);
  quotearg_buffer_restyled(block, length + 1, input, input_size, options->style, flags,
                           options->escaped_chars, options->left_quote, options->right_quote);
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
