// halto fuzzing - the quoting engine, through its entry points, in four locales.
//
// The first bytes of an input choose the style, the flags, the locale, the entry-point
// details, the size of a short output buffer, the extra escape set and (for the custom style)
// the two quote strings; the rest is the text to quote. Every rendering is checked against
// what it must be whatever the implementation: the measured length is the rendered length, a
// short buffer holds exactly a prefix and the NUL only when it fits, unquoted text is the input
// itself and only where nothing needed quotes, and quoted text reads back as the input.
#include <errno.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "quotearg.h"
#include "quoting_test_support.h"
#include "style_properties.h"

namespace {

struct locale_case {
  const char *name;
  // The marks of the locale style and of the clocale style, without a translation.
  const char *opening, *closing, *c_opening, *c_closing;
  locale_t handle;
};

locale_case locales[] = {
    {"C", "'", "'", "\"", "\"", nullptr},
    {"C.UTF-8", "\u2018", "\u2019", "\u2018", "\u2019", nullptr},
    {"zh_CN.GB18030", "\xA1\xAE", "\xA1\xAF", "\xA1\xAE", "\xA1\xAF", nullptr},
    {"zh_TW.BIG5", "'", "'", "\"", "\"", nullptr},
};

struct reader {
  const uint8_t *data;
  size_t size;
  size_t position = 0;
  uint8_t byte() { return position < size ? data[position++] : 0; }
  std::string bytes(size_t count) {
    if (count > size - position) count = size - position;
    std::string s(reinterpret_cast<const char *>(data) + position, count);
    position += count;
    return s;
  }
};

// The text to quote and how it is passed.
struct quoted_input {
  std::string bytes;
  bool terminated;  // passed as SIZE_MAX, ending at its NUL
  const char *data() const { return bytes.c_str(); }
  size_t size() const { return terminated ? SIZE_MAX : bytes.size(); }
};

using qs = quoting_style;

bool in_set(const uint32_t set[8], unsigned char b) { return ((set[b / 32] >> (b % 32)) & 1) != 0; }

std::string without_nuls(const std::string &s) {
  std::string out;
  for (char c : s)
    if (c != '\0') out += c;
  return out;
}

// Renders through quotearg_buffer into a buffer of exactly the measured size plus one, and
// checks measuring against rendering.
std::string render(const quoted_input &in, const quoting_options &options) {
  errno = EILSEQ;
  size_t length = quotearg_buffer(nullptr, 0, in.data(), in.size(), &options);
  CHECK(errno == EILSEQ);
  std::vector<char> out(length + 1, '\x5A');
  CHECK(quotearg_buffer(out.data(), out.size(), in.data(), in.size(), &options) == length);
  CHECK(out[length] == '\0');
  return std::string(out.data(), length);
}

std::string escape_set_bytes(const quoting_options &o) {
  std::string bytes;
  for (unsigned b = 0; b < 256; ++b)
    if (in_set(o.escaped_chars, static_cast<unsigned char>(b))) bytes += static_cast<char>(b);
  return hex_of(bytes);
}

// A buffer of `size` bytes holds the prefix of `full` that fits.
void check_short_buffer(const quoted_input &in, const quoting_options &options,
                        const std::string &full, size_t size) {
  std::string problem =
      short_buffer_problem(store_into(size, in.bytes, options, in.size()), full);
  if (!problem.empty()) fuzz_context += "\n" + problem;
  CHECK(problem.empty());
}

// The length of the character at `s` in the current locale; 1 for a byte that begins none.
size_t character_length(const char *s, size_t n) {
  mbstate_t state;
  memset(&state, 0, sizeof state);
  size_t r = mbrtowc(nullptr, s, n, &state);
  return r == 0 || r > n ? 1 : r;
}

// The first letters of the escapes that some C or C++ compiler, or bash, reads with what
// follows and that read_escape does not decode: \e and \E (the escape character), \x, \u and
// \U (hexadecimal), \o{...} (octal) and \N{...} (a character's name).
constexpr char undecoded_escape_letters[] = "eEuUxoN";

// Reads the backslash escape at body[i], i just past the backslash; false if malformed.
bool read_escape(const std::string &body, size_t &i, std::string *out) {
  if (i >= body.size()) return false;
  char c = body[i];
  if (c >= '0' && c <= '7') {
    unsigned value = 0;
    for (int digits = 0; digits < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7';
         ++digits)
      value = value * 8 + static_cast<unsigned>(body[i++] - '0');
    if (value > 0xFF) return false;
    *out += static_cast<char>(value);
    return true;
  }
  static const char letters[] = "abfnrtv";
  if (const char *letter = c != '\0' ? strchr(letters, c) : nullptr) {
    *out += "\a\b\f\n\r\t\v"[letter - letters];
    ++i;
    return true;
  }
  // The engine writes none of the escapes this reader leaves undecoded.
  if (c != '\0' && strchr(undecoded_escape_letters, c) != nullptr) return false;
  size_t n = character_length(body.data() + i, body.size() - i);
  out->append(body, i, n);
  i += n;
  return true;
}

// The text between the quotes of the backslash-escaping styles, read back.
bool read_escaped_text(const std::string &body, bool c_run, std::string *out) {
  for (size_t i = 0; i < body.size();) {
    if (body[i] == '\\') {
      ++i;
      if (!read_escape(body, i, out)) return false;
    } else if (c_run && body[i] == '"') {
      // Only a broken trigraph puts a quotation mark inside: the string is closed and reopened.
      if (i + 1 >= body.size() || body[i + 1] != '"') return false;
      i += 2;
    } else {
      size_t n = character_length(body.data() + i, body.size() - i);
      out->append(body, i, n);
      i += n;
    }
  }
  return true;
}

// A shell word made of plain bytes, '...' segments, $'...' segments and \' , read back.
bool read_shell_word(const std::string &word, std::string *out) {
  for (size_t i = 0; i < word.size();) {
    if (word[i] == '\'') {
      size_t end = word.find('\'', i + 1);
      if (end == std::string::npos) return false;
      out->append(word, i + 1, end - i - 1);
      i = end + 1;
    } else if (word[i] == '$' && i + 1 < word.size() && word[i + 1] == '\'') {
      for (i += 2;;) {
        if (i >= word.size()) return false;
        if (word[i] == '\'') {
          ++i;
          break;
        }
        if (word[i] == '\\') {
          ++i;
          if (!read_escape(word, i, out)) return false;
        } else {
          *out += word[i++];
        }
      }
    } else if (word[i] == '\\') {
      if (i + 1 >= word.size()) return false;
      *out += word[i + 1];
      i += 2;
    } else {
      *out += word[i++];
    }
  }
  return true;
}

bool starts_with(const std::string &s, const std::string &prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string &s, const std::string &suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Bytes after a backslash that a reader takes for the start of an escape.
bool is_escape_letter_or_digit(unsigned char b) {
  return b != 0 && (strchr("01234567abfnrtv", b) != nullptr ||
                    strchr(undecoded_escape_letters, b) != nullptr);
}

struct quote_pair {
  std::string opening, closing;
};

quote_pair quotes_of(quoting_style style, const locale_case &loc, const quoting_options &o) {
  switch (style) {
    case qs::shell_always:
    case qs::shell_escape_always:
      return {"'", "'"};
    case qs::c:
      return {"\"", "\""};
    case qs::locale:
      return {loc.opening, loc.closing};
    case qs::clocale:
      return {loc.c_opening, loc.c_closing};
    case qs::custom:
      return {o.left_quote, o.right_quote};
    default:
      return {"", ""};
  }
}

// Checks that `out`, the quoted form in a style that never omits its quotes, reads back as
// `expected`.
void check_reads_back(const std::string &out, quoting_style style, const quoting_options &o,
                      const locale_case &loc, const std::string &expected) {
  std::string read;
  if (style == qs::literal) {
    CHECK(out == expected);
    return;
  }
  quote_pair quotes = quotes_of(style, loc, o);
  CHECK(starts_with(out, quotes.opening));
  CHECK(out.size() >= quotes.opening.size() + quotes.closing.size());
  CHECK(ends_with(out, quotes.closing));
  if (is_shell_style(style)) {
    CHECK(read_shell_word(out, &read));
  } else {
    std::string body = out.substr(quotes.opening.size(),
                                  out.size() - quotes.opening.size() - quotes.closing.size());
    CHECK(read_escaped_text(body, style == qs::c, &read));
  }
  CHECK(read == expected);
}

// True when the text plainly needs no quotes: non-empty, all of the always-safe bytes, none
// in the extra escape set or the closing quote.
bool plainly_safe(const std::string &text, const uint32_t set[8], const std::string &closing) {
  if (text.empty()) return false;
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (!(isalnum(b) && b < 0x80) && !(b != 0 && strchr("%+,-./:]_", b))) return false;
    if (in_set(set, b)) return false;
  }
  return closing.empty() || text.find(closing) == std::string::npos;
}

// Whether some further byte would make the bytes from `i` on, which the C library calls an
// incomplete character, valid: its GB18030 says incomplete of bytes that no byte can complete.
bool completable(const std::string &text, size_t i) {
  std::string extended = text.substr(i) + '\0';
  for (int next = 0; next < 256; ++next) {
    extended.back() = static_cast<char>(next);
    mbstate_t state;
    memset(&state, 0, sizeof state);
    if (mbrtowc(nullptr, extended.data(), extended.size(), &state) != static_cast<size_t>(-1))
      return true;
  }
  return false;
}

// The bytes from `i` that the engine takes as one character sequence: a whole multibyte
// character, or what is left up to a NUL of one that is truly incomplete; 1 otherwise.
size_t sequence_length(const std::string &text, size_t i) {
  if (MB_CUR_MAX == 1) return 1;
  mbstate_t state;
  memset(&state, 0, sizeof state);
  size_t r = mbrtowc(nullptr, text.data() + i, text.size() - i, &state);
  if (r == static_cast<size_t>(-2)) {
    if (!completable(text, i)) return 1;
    size_t end = text.find('\0', i);
    return (end == std::string::npos ? text.size() : end) - i;
  }
  return r == 0 || r == static_cast<size_t>(-1) ? 1 : r;
}

// True when the text is sure to need quotes in `style`: what this looks at is decided by
// the byte values alone, position by position as the engine walks them.
bool plainly_needs_quotes(const std::string &text, quoting_style style, int flags,
                          const uint32_t set[8], const std::string &closing) {
  const bool shell_run = is_shell_style(style);
  const bool escapes = escapes_on(style, flags);
  if (text.empty()) return shell_run;
  for (size_t i = 0; i < text.size();) {
    if (!shell_run && escapes && !closing.empty() && text.compare(i, closing.size(), closing) == 0)
      return true;
    size_t n = sequence_length(text, i);
    if (n > 1) {
      // Inside a character only these bytes count, and only for a shell.
      for (size_t k = i + 1; shell_run && k < i + n; ++k)
        if (text[k] != '\0' && strchr("[\\^`|", text[k])) return true;
      i += n;
      continue;
    }
    unsigned char b = static_cast<unsigned char>(text[i]);
    // Outside a shell a backslash is written alone, set or no set, while a closing quote
    // keeps it apart from an escape; without one it must be escaped.
    if (b == '\\' && !shell_run) {
      if (escapes && closing.empty()) return true;
      ++i;
      continue;
    }
    if (b == 0 && !escapes && (flags & QUOTING_FLAG_OMIT_NULS) != 0) {
      ++i;  // dropped before anything looks at it
      continue;
    }
    if (in_set(set, b)) return true;
    if (escapes && (b < 0x20 || b == 0x7F)) return true;
    if (shell_run) {
      if (b == '\t' || b == '\n' || b == '\r' || (b != 0 && strchr(" !\"$&'()*;<=>?[\\^`|", b)))
        return true;
      if (i == 0 && (b == '#' || b == '~')) return true;
      if (text.size() == 1 && (b == '{' || b == '}')) return true;
      // bash expands {a,b} and x{1..3}: a "{" with any "}" after it needs quotes.
      if (b == '{' && text.find('}', i + 1) != std::string::npos) return true;
    }
    if ((style == qs::c || style == qs::c_maybe) && (flags & QUOTING_FLAG_BREAK_TRIGRAPHS) != 0 &&
        b == '?' &&
        i + 2 < text.size() && text[i + 1] == '?' && text[i + 2] != '\0' &&
        strchr("!'()-/<=>", text[i + 2]))
      return true;
    ++i;
  }
  return false;
}

// The text in order inside the output: what a style without escapes must keep.
bool is_subsequence(const std::string &text, const std::string &out) {
  size_t j = 0;
  for (char c : out)
    if (j < text.size() && c == text[j]) ++j;
  return j == text.size();
}

void check_rendering(const quoted_input &in, const quoting_options &o, const locale_case &loc,
                     uint8_t short_size) {
  std::string out = render(in, o);
  fuzz_context = "style " + std::to_string(static_cast<int>(o.style)) + ", flags " +
            std::to_string(o.flags) + ", locale " + loc.name +
            (in.terminated ? ", up to a NUL" : "") + "\nescape set: " + escape_set_bytes(o) +
            (o.style == qs::custom
                 ? "\nquotes: " + hex_of(o.left_quote) + "/ " + hex_of(o.right_quote)
                 : std::string()) +
            "\ninput:  " + hex_of(in.bytes) +
            "\noutput: " + hex_of(out);
  check_short_buffer(in, o, out, short_size % (out.size() + 2));

  const std::string &text = in.terminated ? std::string(in.bytes.c_str()) : in.bytes;
  const bool escapes = escapes_on(o.style, o.flags);
  const bool drops_nuls = !escapes && (o.flags & QUOTING_FLAG_OMIT_NULS) != 0;
  const std::string kept = drops_nuls ? without_nuls(text) : text;
  if (!escapes) CHECK(is_subsequence(kept, out));

  quoting_style read_style = o.style;
  quoting_options read_options = o;
  std::string closing = quotes_of(style_with_quotes(o.style, o.flags), loc, o).closing;
  if (omits_quotes(o.style, o.flags)) {
    if (plainly_safe(kept, o.escaped_chars, closing)) CHECK(out == kept);
    if (out == kept && !plainly_needs_quotes(text, o.style, o.flags, o.escaped_chars, closing))
      return;
    // Anything that needs quotes gives the rendering of the style with quotes, escape set
    // dropped (which, with empty custom quotes, may be the text itself).
    quoting_options with_quotes{};
    with_quotes.style = read_style = style_with_quotes(o.style, o.flags);
    with_quotes.flags = o.flags & ~QUOTING_FLAG_OMIT_OUTER_QUOTES;
    with_quotes.left_quote = o.left_quote;
    with_quotes.right_quote = o.right_quote;
    CHECK(out == render(in, with_quotes));
    read_options = with_quotes;
  }

  // A byte of the escape set that is an escape letter or digit comes out as its octal escape,
  // and reads back; a custom closing quote beginning with one still makes the text ambiguous.
  if (read_style == qs::custom &&
      is_escape_letter_or_digit(static_cast<unsigned char>(o.right_quote[0])))
    return;
  bool read_drops_nuls =
      !escapes_on(read_style, read_options.flags) && (o.flags & QUOTING_FLAG_OMIT_NULS) != 0;
  check_reads_back(out, read_style, read_options, loc,
                   read_drops_nuls ? without_nuls(text) : text);
}

// The allocating and slot entry points give what quotearg_buffer gives for the same options.
void check_entry_points(const quoted_input &in, const quoting_options &o, int slot,
                        const std::string &left, const std::string &right) {
  std::string plain = render(in, o);
  errno = ENOTTY;
  size_t length = 0;
  char *block = quotearg_alloc_mem(in.data(), in.size(), &length, &o);
  CHECK(errno == ENOTTY);
  CHECK(length == plain.size() && memcmp(block, plain.data(), length) == 0 && block[length] == 0);
  free(block);

  quoting_options omit_nuls = o;
  omit_nuls.flags |= QUOTING_FLAG_OMIT_NULS;
  std::string without = render(in, omit_nuls);
  CHECK(without.find('\0') == std::string::npos);
  errno = ENOTTY;
  block = quotearg_alloc(in.data(), in.size(), &o);
  CHECK(errno == ENOTTY);
  CHECK(without == block);
  free(block);

  quoting_options from_style{};
  from_style.style = o.style;
  from_style.flags = QUOTING_FLAG_OMIT_NULS;
  const char *first;
  errno = ENOTTY;
  if (o.style == qs::custom) {
    from_style.left_quote = left.c_str();
    from_style.right_quote = right.c_str();
    first = quotearg_n_custom_mem(slot, left.c_str(), right.c_str(), in.data(), in.size());
  } else {
    first = quotearg_n_style_mem(slot, o.style, in.data(), in.size());
  }
  CHECK(errno == ENOTTY);
  std::string first_expected = render(in, from_style);
  CHECK(first_expected == first);

  // Another slot, further on: growing the table must leave the first result where it was.
  quoting_options diagnostic{};
  diagnostic.style = qs::locale;
  diagnostic.flags = QUOTING_FLAG_OMIT_NULS;
  errno = ENOTTY;
  const char *second = quote_n_mem(slot + 1 + slot % 5, in.data(), in.size());
  CHECK(errno == ENOTTY);
  CHECK(render(in, diagnostic) == second);
  CHECK(first_expected == first);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("LOCPATH", HALTO_TEST_LOCALES, 1);
  // No alias file: the marks follow the encoding names as the C library gives them.
  setenv("CHARSETALIASDIR", "/nonexistent/halto-fuzz", 1);
  for (locale_case &l : locales) {
    l.handle = newlocale_kept(LC_ALL_MASK, l.name, nullptr);
    if (l.handle == nullptr) {
      fprintf(stderr, "no locale %s under %s\n", l.name, HALTO_TEST_LOCALES);
      abort();
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  reader r{data, size};
  quoting_options o{};
  o.style = static_cast<quoting_style>(r.byte() % 11);
  uint8_t flag_byte = r.byte();
  o.flags = (flag_byte & 7) | ((flag_byte >> 3) << 8);  // bits the engine must carry along only
  uint8_t setup = r.byte();
  const locale_case &loc = locales[setup & 3];
  bool terminated = (setup & 4) != 0;
  int slot = (setup >> 3) & 7;
  bool free_slots = (setup & 0x40) != 0;
  uint8_t short_size = r.byte();
  for (int n = r.byte() % 5; n > 0; --n) {
    unsigned char b = r.byte();
    o.escaped_chars[b / 32] |= 1u << (b % 32);
  }
  std::string left, right;
  if (o.style == qs::custom) {
    left = r.bytes(r.byte() % 4).c_str();
    right = r.bytes(r.byte() % 4).c_str();
    o.left_quote = left.c_str();
    o.right_quote = right.c_str();
  }
  quoted_input in{r.bytes(size), terminated};

  uselocale(loc.handle);
  check_rendering(in, o, loc, short_size);
  check_entry_points(in, o, slot, left, right);
  if (free_slots) quotearg_free();
  uselocale(LC_GLOBAL_LOCALE);
  return 0;
}
