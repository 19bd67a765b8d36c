// halto tests - the quoting entry points: options accessors, slots, allocation and errno.
#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "child_call.h"
#include "quotearg.h"
#include "quoting_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define HALTO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALTO_TEST_ASAN 1
#endif
#endif

#ifdef HALTO_TEST_ASAN
// A request that cannot be met must come back as a null pointer, as from the C library, so
// that the module's own handling of exhausted memory runs.
extern "C" const char *__asan_default_options();
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1";
}
#endif

namespace {

using qs = quoting_style;

// Each test starts in the C locale from the module's state at start, and leaves the
// process-wide fallback record as it found it.
class QuotingSlots : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(use_locale("C"));
    saved_fallback_ = fallback_quoting_options;
    quotearg_free();
  }
  void TearDown() override {
    fallback_quoting_options = saved_fallback_;
    quotearg_free();
  }

 private:
  quoting_options saved_fallback_{};
};

TEST_F(QuotingSlots, CharQuotingBits) {
  quoting_options options{};
  EXPECT_EQ(set_char_quoting(&options, ':', 1), 0);
  EXPECT_EQ(set_char_quoting(&options, ':', 1), 1);
  EXPECT_EQ(options.escaped_chars[':' / 32], 1u << (':' % 32));
  EXPECT_EQ(set_char_quoting(&options, ':', 2), 1);  // only the low bit of the setting counts
  EXPECT_EQ(options.escaped_chars[':' / 32], 0u);
  EXPECT_EQ(set_char_quoting(&options, ':', 3), 0);
  EXPECT_EQ(set_char_quoting(&options, ':', 0), 1);

  EXPECT_EQ(set_char_quoting(&options, static_cast<char>(200), 1), 0);
  EXPECT_EQ(options.escaped_chars[6], 1u << 8);
  EXPECT_EQ(set_char_quoting(&options, static_cast<char>(200), 1), 1);
}

TEST_F(QuotingSlots, FlagsAreReplacedWhole) {
  quoting_options options{};
  EXPECT_EQ(set_quoting_flags(&options, QUOTING_FLAG_OMIT_NULS | QUOTING_FLAG_BREAK_TRIGRAPHS), 0);
  EXPECT_EQ(set_quoting_flags(&options, QUOTING_FLAG_OMIT_OUTER_QUOTES),
            QUOTING_FLAG_OMIT_NULS | QUOTING_FLAG_BREAK_TRIGRAPHS);
  EXPECT_EQ(options.flags, QUOTING_FLAG_OMIT_OUTER_QUOTES);
}

TEST_F(QuotingSlots, StyleAccessors) {
  quoting_options options{};
  EXPECT_EQ(get_quoting_style(&options), qs::literal);
  set_quoting_style(&options, qs::c);
  EXPECT_EQ(get_quoting_style(&options), qs::c);
  EXPECT_EQ(get_quoting_style(nullptr), qs::literal);

  set_custom_quoting(&options, "<", ">");
  EXPECT_EQ(options.style, qs::custom);
  EXPECT_STREQ(options.left_quote, "<");
  EXPECT_STREQ(options.right_quote, ">");
}

TEST_F(QuotingSlots, StyleNameTables) {
  const char *const names[] = {
      "literal", "shell",   "shell-always", "shell-escape", "shell-escape-always",
      "c",       "c-maybe", "escape",       "locale",       "clocale"};
  for (int k = 0; k < 10; ++k) {
    EXPECT_STREQ(quoting_style_args[k], names[k]);
    EXPECT_EQ(static_cast<int>(quoting_style_vals[k]), k);
  }
  EXPECT_EQ(quoting_style_args[10], nullptr);
}

TEST_F(QuotingSlots, NullOptionsMeanTheFallbackRecord) {
  EXPECT_STREQ(quotearg("a b"), "a b");
  set_quoting_style(nullptr, qs::shell);
  EXPECT_EQ(get_quoting_style(nullptr), qs::shell);
  EXPECT_STREQ(quotearg("a b"), "'a b'");
  EXPECT_STREQ(quotearg_colon("a:b c"), "'a:b c'");
  // The entry points that take a style, and quote, start from zero instead.
  EXPECT_STREQ(quotearg_style(qs::c, "a b"), "\"a b\"");
  EXPECT_STREQ(quote("a b"), "'a b'");
  EXPECT_STREQ(quote("it's"), "'it\\'s'");

  set_quoting_style(nullptr, qs::c);
  set_quoting_flags(nullptr, QUOTING_FLAG_OMIT_OUTER_QUOTES);
  EXPECT_STREQ(quotearg("ab"), "ab");
  EXPECT_STREQ(quotearg_style(qs::c, "ab"), "\"ab\"");
  EXPECT_STREQ(quotearg_n_style_colon(1, qs::c, "a:b"), "\"a\\:b\"");

  set_char_quoting(nullptr, 'x', 1);
  EXPECT_STREQ(quotearg("x"), "\"x\"");  // the byte brings in the quotes; the rerun drops the set
  set_quoting_flags(nullptr, 0);
  EXPECT_STREQ(quotearg("x"), "\"\\170\"");  // \x would begin a hexadecimal escape
  EXPECT_STREQ(quotearg_style(qs::c, "x"), "\"x\"");

  quoting_options *copy = clone_quoting_options(nullptr);
  EXPECT_EQ(memcmp(copy, &fallback_quoting_options, sizeof *copy), 0);
  free(copy);
}

TEST_F(QuotingSlots, EveryEntryPoint) {
  set_quoting_style(nullptr, qs::c);
  const std::string with_nul("a\0:b", 4);
  EXPECT_STREQ(quotearg_n(2, "a:b"), "\"a:b\"");
  EXPECT_STREQ(quotearg_n_mem(2, with_nul.data(), with_nul.size()), "\"a\\0:b\"");
  EXPECT_STREQ(quotearg("a:b"), "\"a:b\"");
  EXPECT_STREQ(quotearg_mem(with_nul.data(), with_nul.size()), "\"a\\0:b\"");
  EXPECT_STREQ(quotearg_n_style(1, qs::shell, "a b"), "'a b'");
  EXPECT_STREQ(quotearg_n_style_mem(1, qs::escape, with_nul.data(), with_nul.size()), "a\\0:b");
  EXPECT_STREQ(quotearg_style(qs::shell_always, "ab"), "'ab'");
  EXPECT_STREQ(quotearg_style_mem(qs::literal, with_nul.data(), with_nul.size()), "a:b");
  EXPECT_STREQ(quotearg_char_mem(with_nul.data(), with_nul.size(), 'b'), "\"a\\0:\\142\"");
  EXPECT_STREQ(quotearg_char("a:b", 'a'), "\"\\141:b\"");
  EXPECT_STREQ(quotearg_colon("a:b"), "\"a\\:b\"");
  EXPECT_STREQ(quotearg_colon_mem(with_nul.data(), with_nul.size()), "\"a\\0\\:b\"");
  EXPECT_STREQ(quotearg_n_style_colon(3, qs::locale, "a:b"), "'a\\:b'");
  EXPECT_STREQ(quotearg_n_custom_mem(4, "<<", ">>", with_nul.data(), with_nul.size()),
               "<<a\\0:b>>");
  EXPECT_STREQ(quotearg_n_custom(4, "[", "]", "a]b"), "[a\\]b]");
  EXPECT_STREQ(quotearg_custom("(", ")", "a(b"), "(a(b)");
  EXPECT_STREQ(quotearg_custom_mem("(", ")", with_nul.data(), with_nul.size()), "(a\\0:b)");
  EXPECT_STREQ(quote_n_mem(5, with_nul.data(), with_nul.size()), "'a\\0:b'");
  EXPECT_STREQ(quote_mem(with_nul.data(), 1), "'a'");
  EXPECT_STREQ(quote_n(6, "5x"), "'5x'");
  EXPECT_STREQ(quote("5x"), "'5x'");
}

TEST_F(QuotingSlots, CustomEntryPointsKeepTheFallbackFlags) {
  set_quoting_flags(nullptr, QUOTING_FLAG_OMIT_OUTER_QUOTES);
  set_char_quoting(nullptr, 'q', 1);
  EXPECT_STREQ(quotearg_custom("<", ">", "ab"), "ab");
  EXPECT_STREQ(quotearg_custom("<", ">", "aq"), "<aq>");  // the rerun drops the escape set
  EXPECT_STREQ(quotearg_char("a:b", ':'), "a:b");         // literal: the set changes nothing
}

TEST_F(QuotingSlots, BufferAndAllocationEntryPoints) {
  const std::string with_nul("a\0b", 3);
  quoting_options literal{};
  char out[8];
  EXPECT_EQ(quotearg_buffer(out, sizeof out, with_nul.data(), with_nul.size(), &literal), 3u);
  EXPECT_EQ(std::string(out, 4), std::string("a\0b\0", 4));  // flags pass unchanged
  quoting_options always = make_options(qs::shell_always);
  EXPECT_EQ(quotearg_buffer(out, 3, "abc", 3, &always), 5u);
  EXPECT_EQ(std::string(out, 3), "'ab");

  char *dropped = quotearg_alloc(with_nul.data(), with_nul.size(), &literal);
  EXPECT_STREQ(dropped, "ab");
  free(dropped);

  size_t length = 99;
  char *kept = quotearg_alloc_mem(with_nul.data(), with_nul.size(), &length, &literal);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(std::string(kept, 4), std::string("a\0b\0", 4));
  free(kept);

  char *c_text = quotearg_alloc_mem("a\tb", SIZE_MAX, &length, nullptr);
  EXPECT_STREQ(c_text, "a\tb");  // the fallback record: literal
  EXPECT_EQ(length, 3u);
  free(c_text);
}

TEST_F(QuotingSlots, InitialBufferHoldsResultsOf255Bytes) {
  char *initial = quote("x");
  std::string a253(253, 'a');
  char *r255 = quote(a253.c_str());
  EXPECT_EQ(r255, initial);
  EXPECT_EQ(strlen(r255), 255u);

  std::string a254(254, 'a');
  char *r256 = quote(a254.c_str());
  EXPECT_NE(r256, initial);
  EXPECT_EQ(std::string(r256), "'" + a254 + "'");
  // Buffers never shrink: a short result stays in the larger buffer.
  EXPECT_EQ(quote("x"), r256);
  EXPECT_STREQ(r256, "'x'");

  quotearg_free();
  EXPECT_EQ(quote("y"), initial);
}

TEST_F(QuotingSlots, SlotsGrowAndOldResultsStay) {
  char *first = quote("abc");
  char *third = quote_n(3, "three");
  EXPECT_STREQ(third, "'three'");
  EXPECT_EQ(quote("abc"), first);  // slot 0 keeps its buffer when the table grows
  EXPECT_STREQ(first, "'abc'");

  char *fifth = quote_n(5, "five");
  EXPECT_STREQ(first, "'abc'");
  EXPECT_STREQ(third, "'three'");
  EXPECT_STREQ(fifth, "'five'");
  EXPECT_STREQ(quote_n(1, "one"), "'one'");
  EXPECT_STREQ(quote_n(2, "two"), "'two'");
  EXPECT_STREQ(first, "'abc'");
  EXPECT_STREQ(third, "'three'");

  // Two calls on one slot share its buffer.
  char *again = quote_n(3, "four");
  EXPECT_EQ(again, third);
  EXPECT_STREQ(third, "'four'");

  // A large slot 0 result before the table first grows moves into the heap table with it.
  quotearg_free();
  std::string big(1000, 'b');
  char *big_result = quote(big.c_str());
  quote_n(7, "seven");
  EXPECT_EQ(std::string(big_result), "'" + big + "'");
  EXPECT_EQ(quote("x"), big_result);
}

TEST_F(QuotingSlots, ErrnoKeptByEveryEntryPoint) {
  std::string big(600, 'q');
  const char *in = big.c_str();
  size_t n = big.size();
  quoting_options c_options = make_options(qs::c);
  char out[4];
  const std::vector<std::function<void()>> calls = {
      [&] { free(clone_quoting_options(&c_options)); },
      [&] { quotearg_buffer(out, sizeof out, in, n, &c_options); },
      [&] { free(quotearg_alloc_mem(in, n, nullptr, &c_options)); },
      [&] { free(quotearg_alloc(in, n, nullptr)); },
      [&] { quotearg_n(1, in); },
      [&] { quotearg_n_mem(2, in, n); },
      [&] { quotearg(in); },
      [&] { quotearg_mem(in, n); },
      [&] { quotearg_n_style(3, qs::c, in); },
      [&] { quotearg_n_style_mem(4, qs::c, in, n); },
      [&] { quotearg_style(qs::escape, in); },
      [&] { quotearg_style_mem(qs::escape, in, n); },
      [&] { quotearg_char_mem(in, n, 'q'); },
      [&] { quotearg_char(in, 'q'); },
      [&] { quotearg_colon(in); },
      [&] { quotearg_colon_mem(in, n); },
      [&] { quotearg_n_style_colon(5, qs::shell, in); },
      [&] { quotearg_n_custom_mem(6, "<", ">", in, n); },
      [&] { quotearg_n_custom(7, "<", ">", in); },
      [&] { quotearg_custom("<", ">", in); },
      [&] { quotearg_custom_mem("<", ">", in, n); },
      [&] { quote_n_mem(8, in, n); },
      [&] { quote_mem(in, n); },
      [&] { quote_n(9, in); },
      [&] { quote(in); },
  };
  for (size_t k = 0; k < calls.size(); ++k) {
    for (int value : {EDOM, ENOSPC, 0}) {
      quotearg_free();  // so that each call allocates again
      errno = value;
      calls[k]();
      EXPECT_EQ(errno, value) << "entry point " << k;
    }
  }
}

TEST_F(QuotingSlots, ErrnoKeptAcrossLoadingTheAliasTable) {
  // In a fresh process the first locale-style call loads the alias table, whose failed open
  // sets errno inside the module.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        errno = EDOM;
        quote("x");
        _exit(errno == EDOM ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(QuotingSlots, MisuseAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(quote_n(-1, "x"), "");
  EXPECT_DEATH(quotearg_n(INT_MIN, "x"), "");
  EXPECT_DEATH(quotearg_style(qs::custom, "x"), "");
  EXPECT_DEATH(quotearg_style_mem(qs::custom, "x", 1), "");
  EXPECT_DEATH(quotearg_n_style(1, qs::custom, "x"), "");
  EXPECT_DEATH(quotearg_n_style_mem(1, qs::custom, "x", 1), "");
  EXPECT_DEATH(quotearg_n_style_colon(1, qs::custom, "x"), "");
  quoting_options options{};
  EXPECT_DEATH(set_custom_quoting(&options, nullptr, ">"), "");
  EXPECT_DEATH(set_custom_quoting(&options, "<", nullptr), "");
  EXPECT_DEATH(quotearg_custom(nullptr, ">", "x"), "");
  EXPECT_DEATH(quotearg_n_custom_mem(1, "<", nullptr, "x", 1), "");
}

// A slot number below zero is a caller's error: the call aborts at once, before it allocates
// or writes anything, whatever the number's size. Made in a child of its own, so that a call
// that wrote out of bounds, ran out of memory or returned shows as such.
TEST_F(QuotingSlots, NegativeSlotAbortsBeforeAnythingIsWritten) {
  struct negative_case {
    const char *name;
    std::function<void()> call;
  };
  const negative_case cases[] = {
      {"quote_n -1", [] { quote_n(-1, "x"); }},
      {"quote_n INT_MIN", [] { quote_n(INT_MIN, "x"); }},
      {"quote_n_mem -2", [] { quote_n_mem(-2, "x", 1); }},
      {"quotearg_n -1", [] { quotearg_n(-1, "x"); }},
      {"quotearg_n_mem INT_MIN", [] { quotearg_n_mem(INT_MIN, "x", 1); }},
      {"quotearg_n_style -1", [] { quotearg_n_style(-1, qs::shell, "x"); }},
      {"quotearg_n_custom INT_MIN + 1", [] { quotearg_n_custom(INT_MIN + 1, "<", ">", "x"); }},
      // After the table has grown, the number must not reach below its start either.
      {"quote_n -1 after slot 3",
       [] {
         quote_n(3, "three");
         quote_n(-1, "x");
       }},
  };
  for (const negative_case &c : cases) {
    SCOPED_TRACE(c.name);
    child_call_result r = call_in_child(c.call);
    EXPECT_FALSE(r.exited) << "exit status " << r.status;
    EXPECT_EQ(r.signal, SIGABRT) << strsignal(r.signal);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.empty() || r.err == qemu_abort_note) << hex_of(r.err);
  }
}

// quotearg, quote and the entry points named without a slot number all quote into slot 0: a
// result in another slot stays as it was, and the next call on slot 0 reuses their buffer.
// Each numbered entry point uses the slot it is given and no other.
TEST_F(QuotingSlots, EachEntryPointQuotesIntoItsSlot) {
  struct slot_case {
    const char *name;
    int slot;
    std::function<char *()> call;
  };
  const slot_case cases[] = {
      {"quotearg", 0, [] { return quotearg("x"); }},
      {"quotearg_mem", 0, [] { return quotearg_mem("x", 1); }},
      {"quotearg_style", 0, [] { return quotearg_style(qs::literal, "x"); }},
      {"quotearg_style_mem", 0, [] { return quotearg_style_mem(qs::shell_always, "x", 1); }},
      {"quotearg_char", 0, [] { return quotearg_char("x", 'x'); }},
      {"quotearg_char_mem", 0, [] { return quotearg_char_mem("x", 1, 'x'); }},
      {"quotearg_colon", 0, [] { return quotearg_colon("x"); }},
      {"quotearg_colon_mem", 0, [] { return quotearg_colon_mem("x", 1); }},
      {"quotearg_custom", 0, [] { return quotearg_custom("<", ">", "x"); }},
      {"quotearg_custom_mem", 0, [] { return quotearg_custom_mem("<", ">", "x", 1); }},
      {"quote", 0, [] { return quote("x"); }},
      {"quote_mem", 0, [] { return quote_mem("x", 1); }},
      {"quotearg_n", 2, [] { return quotearg_n(2, "x"); }},
      {"quotearg_n_mem", 1, [] { return quotearg_n_mem(1, "x", 1); }},
      {"quotearg_n_style", 3, [] { return quotearg_n_style(3, qs::c, "x"); }},
      {"quotearg_n_style_mem", 2, [] { return quotearg_n_style_mem(2, qs::escape, "x", 1); }},
      {"quotearg_n_style_colon", 1, [] { return quotearg_n_style_colon(1, qs::shell, "x"); }},
      {"quotearg_n_custom", 3, [] { return quotearg_n_custom(3, "<", ">", "x"); }},
      {"quotearg_n_custom_mem", 2, [] { return quotearg_n_custom_mem(2, "<", ">", "x", 1); }},
      {"quote_n", 1, [] { return quote_n(1, "x"); }},
      {"quote_n_mem", 3, [] { return quote_n_mem(3, "x", 1); }},
  };
  constexpr int slots = 4;
  for (const slot_case &c : cases) {
    SCOPED_TRACE(c.name);
    quotearg_free();
    // Each slot first holds a result longer than any of the cases', so that the case's
    // result fits in the buffer that its slot already has.
    char *held[slots];
    std::string marks[slots];
    for (int k = 0; k < slots; ++k) {
      marks[k] = "slot " + std::to_string(k) + " result";
      held[k] = quotearg_n_style(k, qs::literal, marks[k].c_str());
    }
    char *result = c.call();
    for (int k = 0; k < slots; ++k) {
      if (k == c.slot) continue;
      EXPECT_STREQ(held[k], marks[k].c_str()) << "slot " << k;
    }
    EXPECT_EQ(result, held[c.slot]);
    EXPECT_EQ(quotearg_n(c.slot, "again"), result);
    EXPECT_STREQ(result, "again");
  }
}

// Caps the address space a little above what the process uses, so that a request for many
// gigabytes fails at once whatever the machine's memory.
void limit_address_space() {
  FILE *status = fopen("/proc/self/status", "r");
  unsigned long long kilobytes = 0;
  char line[256];
  while (status != nullptr && fgets(line, sizeof line, status) != nullptr)
    if (sscanf(line, "VmSize: %llu kB", &kilobytes) == 1) break;
  if (status != nullptr) fclose(status);
  const unsigned long long headroom = 512 * 1024;
  // Where rlim_t is 32 bits wide, a process using nearly 4 GiB keeps the limit it has.
  if (kilobytes > std::numeric_limits<rlim_t>::max() / 1024 - headroom) return;
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>((kilobytes + headroom) * 1024);
  setrlimit(RLIMIT_AS, &limit);
}

TEST_F(QuotingSlots, HugeSlotNumberExhaustsMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // INT_MAX + 1 slot records do not fit; their count is computed without overflow.
  EXPECT_EXIT(
      {
        limit_address_space();
        quote_n(INT_MAX, "x");
      },
      testing::ExitedWithCode(1), "memory exhausted");
  EXPECT_EXIT(
      {
        limit_address_space();
        quote_n(1, "x");
        quote_n(INT_MAX - 1, "x");
      },
      testing::ExitedWithCode(1), "memory exhausted");
}

}  // namespace
