// halto - quoting of arbitrary bytes for people, shells and C source.
#ifndef HALTO_QUOTEARG_H
#define HALTO_QUOTEARG_H

#include <stddef.h>
#include <stdint.h>

/// The eleven quoting styles; `custom` uses the quote strings of the options record.
enum class quoting_style : int {
  literal,
  shell,
  shell_always,
  shell_escape,
  shell_escape_always,
  c,
  c_maybe,
  escape,
  locale,
  clocale,
  custom,
};

/// Flag bits of quoting_options::flags; others are carried along unchanged.
enum : int {
  QUOTING_FLAG_OMIT_NULS = 1,          // without escapes, drop NUL bytes
  QUOTING_FLAG_OMIT_OUTER_QUOTES = 2,  // leave off the quotes while nothing needs them
  QUOTING_FLAG_BREAK_TRIGRAPHS = 4,    // in C styles, never let "??x" form a trigraph
};

/// The style names in value order, ended by a null pointer, and their values.
extern const char *const quoting_style_args[];
extern const quoting_style quoting_style_vals[];

/// A plain record, copied by value. The quote strings are not owned.
struct quoting_options {
  quoting_style style;
  int flags;
  uint32_t escaped_chars[8];  // one bit per byte value: bit b % 32 of word b / 32
  const char *left_quote;
  const char *right_quote;
};

/// Used wherever an options pointer is null, for reading and for writing. All zero at start.
extern quoting_options fallback_quoting_options;

/// Accessors; a null `opts` means fallback_quoting_options. errno is kept by the clone.
quoting_options *clone_quoting_options(const quoting_options *opts);
quoting_style get_quoting_style(const quoting_options *opts);
void set_quoting_style(quoting_options *opts, quoting_style style);
/// Sets the bit of `byte` (taken as unsigned) to the low bit of `setting`; returns the old bit.
int set_char_quoting(quoting_options *opts, char byte, int setting);
/// Replaces the flags whole; returns the old ones.
int set_quoting_flags(quoting_options *opts, int new_flags);
/// Sets the custom style with the two strings (kept, not copied); a null string aborts.
void set_custom_quoting(quoting_options *opts, const char *opening, const char *closing);

/// Quotes `input_size` bytes of `input` (SIZE_MAX: up to its NUL) into `out`, storing at most
/// `out_size` bytes, the NUL only when it fits. Returns the full quoted length. Keeps errno.
size_t quotearg_buffer(char *out, size_t out_size, const char *input, size_t input_size,
                       const quoting_options *opts);
/// A new heap string with the whole quoted text; the length goes to `length_out` if not null,
/// and NUL bytes are dropped where the style allows only when it is null. Keeps errno.
char *quotearg_alloc_mem(const char *input, size_t input_size, size_t *length_out,
                         const quoting_options *opts);
char *quotearg_alloc(const char *input, size_t input_size, const quoting_options *opts);

/// Slot entry points: the result lives in the module's numbered buffer `slot_index` and stays
/// valid until that slot is used again or quotearg_free runs. errno is kept. A negative slot,
/// the custom style where a style is passed, or a null custom quote aborts.
char *quotearg_n(int slot_index, const char *input);
char *quotearg_n_mem(int slot_index, const char *input, size_t input_size);
char *quotearg(const char *input);
char *quotearg_mem(const char *input, size_t input_size);
char *quotearg_n_style(int slot_index, quoting_style style, const char *input);
char *quotearg_n_style_mem(int slot_index, quoting_style style, const char *input,
                           size_t input_size);
char *quotearg_style(quoting_style style, const char *input);
char *quotearg_style_mem(quoting_style style, const char *input, size_t input_size);
char *quotearg_char_mem(const char *input, size_t input_size, char byte);
char *quotearg_char(const char *input, char byte);
char *quotearg_colon(const char *input);
char *quotearg_colon_mem(const char *input, size_t input_size);
char *quotearg_n_style_colon(int slot_index, quoting_style style, const char *input);
char *quotearg_n_custom_mem(int slot_index, const char *opening, const char *closing,
                            const char *input, size_t input_size);
char *quotearg_n_custom(int slot_index, const char *opening, const char *closing,
                        const char *input);
char *quotearg_custom(const char *opening, const char *closing, const char *input);
char *quotearg_custom_mem(const char *opening, const char *closing, const char *input,
                          size_t input_size);
/// The diagnostic form: the locale's quotation marks with backslash escapes.
char *quote_n_mem(int slot_index, const char *input, size_t input_size);
char *quote_mem(const char *input, size_t input_size);
char *quote_n(int slot_index, const char *input);
char *quote(const char *input);

/// Frees every slot buffer and returns the slot table to its state at start.
void quotearg_free();

#endif  // HALTO_QUOTEARG_H
