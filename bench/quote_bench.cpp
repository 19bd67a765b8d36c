// halto benchmark - throughput of quotearg_buffer for every style and input kind, against a
// byte-copy loop that follows the same storing rule, measured in the same run.
//
// The locale comes from the environment (setlocale at the start of main). Each benchmark is
// named STYLE/INPUT/BYTES and reports three counters: engine_bytes_per_second and
// copy_bytes_per_second of the fastest batch, and time_per_copy_time, the engine's time relative
// to the copy loop; catalogue-lookups/16 times alone what the locale styles ask on every call.
// bench/measure.py keeps them from the JSON output (--benchmark_out=FILE
// --benchmark_out_format=json), and bench/report.py prints them as a table.
#include <benchmark/benchmark.h>
#include <locale.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "locale_charset.h"
#include "messages.h"
#include "quotearg.h"

namespace {

// Stores each byte only if its index is below `out_size`, then the NUL if it fits, and returns
// the length: the storing rule of quotearg_buffer, with no quoting at all. The empty asm hides
// `length` from the optimiser each time round, so that the loop stays a loop over single bytes
// and does not become a call of memcpy or vector code.
__attribute__((noinline)) size_t copy_reference(char *out, size_t out_size, const char *input,
                                                size_t input_size) {
  size_t length = 0;
  for (size_t i = 0; i < input_size; ++i) {
    if (length < out_size) out[length] = input[i];
    ++length;
    asm("" : "+r"(length));
  }
  if (length < out_size) out[length] = '\0';
  return length;
}

struct style_row {
  const char *name;
  quoting_style style;
};

constexpr style_row style_table[] = {
    {"literal", quoting_style::literal},
    {"shell", quoting_style::shell},
    {"shell-always", quoting_style::shell_always},
    {"shell-escape", quoting_style::shell_escape},
    {"shell-escape-always", quoting_style::shell_escape_always},
    {"c", quoting_style::c},
    {"c-maybe", quoting_style::c_maybe},
    {"escape", quoting_style::escape},
    {"locale", quoting_style::locale},
    {"clocale", quoting_style::clocale},
    {"custom", quoting_style::custom},
};
constexpr size_t style_count = sizeof style_table / sizeof style_table[0];

// Repeats `pattern` up to `size` bytes.
std::string repeat(const std::string &pattern, size_t size) {
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += pattern.substr(0, size - text.size());
  return text;
}

std::string plain_ascii(size_t size) {
  return repeat("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-_./", size);
}

std::string shell_metacharacters(size_t size) {
  return repeat("a b;c&d|e$f*g?h'i\"j(k)l<m>n`o!p[q]r{s}t#u~v=w^x\\y ", size);
}

// Every byte below the space, and DEL.
std::string control_bytes(size_t size) {
  std::string pattern;
  for (int byte = 0; byte < 0x20; ++byte) pattern += static_cast<char>(byte);
  pattern += '\x7f';
  return repeat(pattern, size);
}

// Whole characters of two, three and four bytes among ASCII, never a sequence cut in two: the
// last character that does not fit is replaced by ASCII letters.
std::string utf8_text(size_t size) {
  static const char *const characters[] = {
      "n", "a", "\xc3\xaf", "v", "e", " ", "c", "a", "f", "\xc3\xa9", " ", "\xce\xb1",
      "\xce\xb2", "\xce\xb3", " ", "\xe6\x97\xa5", "\xe6\x9c\xac", " ", "\xe2\x80\x94", " ",
      "\xf0\x9f\x99\x82", " ", "G", "r", "\xc3\xbc", "\xc3\x9f", "e", " "};
  std::string text;
  for (size_t i = 0;; ++i) {
    const char *character = characters[i % (sizeof characters / sizeof characters[0])];
    std::string piece(character);
    if (text.size() + piece.size() > size) break;
    text += piece;
  }
  text.append(size - text.size(), 'a');
  return text;
}

// The bytes 0x80 to 0xff in rising order: lone continuation bytes, and lead bytes each followed
// by another lead byte. No two of them form a character.
std::string invalid_utf8(size_t size) {
  std::string pattern;
  for (int byte = 0x80; byte <= 0xff; ++byte) pattern += static_cast<char>(byte);
  return repeat(pattern, size);
}

struct input_kind {
  const char *name;
  std::string (*make)(size_t size);
};

constexpr input_kind kind_table[] = {
    {"ascii", plain_ascii},     {"shell", shell_metacharacters}, {"control", control_bytes},
    {"utf-8", utf8_text},       {"bad-utf-8", invalid_utf8},
};
constexpr size_t kind_count = sizeof kind_table / sizeof kind_table[0];

// Input lengths in bytes.
constexpr size_t size_table[] = {16, 4096, 1 << 20};
constexpr size_t size_count = sizeof size_table / sizeof size_table[0];

// Each timed batch handles about this many input bytes, so that short inputs are not timed
// one call at a time.
constexpr size_t batch_bytes = 64 * 1024;

// Seconds for `calls` runs of `work`.
template <typename Work>
double time_batch(size_t calls, Work work) {
  auto start = std::chrono::steady_clock::now();
  for (size_t call = 0; call < calls; ++call) {
    benchmark::DoNotOptimize(work());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times a batch of the copy loop and a batch of `work` (one call per input) on the same input,
// in turn, and keeps the fastest batch of each: other work on the machine only ever slows a
// batch down, and the two figures of a ratio are taken side by side. The iteration time is that
// of `work`.
template <typename Work>
void bench_beside_copy(benchmark::State &state, const std::string *input, Work work) {
  const char *bytes = input->data();
  size_t size = input->size();
  std::vector<char> copy_out(size + 1);
  size_t calls = std::max<size_t>(1, batch_bytes / size);
  double best_work = 1e300, best_copy = 1e300;
  for (auto _ : state) {
    double copy = time_batch(calls, [&] {
      return copy_reference(copy_out.data(), copy_out.size(), bytes, size);
    });
    double timed = time_batch(calls, work);
    best_copy = std::min(best_copy, copy);
    best_work = std::min(best_work, timed);
    state.SetIterationTime(timed);
  }
  double batch = static_cast<double>(calls * size);
  state.counters["engine_bytes_per_second"] = batch / best_work;
  state.counters["copy_bytes_per_second"] = batch / best_copy;
  state.counters["time_per_copy_time"] = best_work / best_copy;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(calls * size));
}

// One cell: the engine in one style on one input.
void bench_cell(benchmark::State &state, const quoting_options *options,
                const std::string *input) {
  const char *bytes = input->data();
  size_t size = input->size();
  std::vector<char> engine_out(quotearg_buffer(nullptr, 0, bytes, size, options) + 1);
  bench_beside_copy(state, input, [&] {
    return quotearg_buffer(engine_out.data(), engine_out.size(), bytes, size, options);
  });
}

// What the locale and clocale styles must ask on every call before they quote a byte: the
// catalogue's translations of the two quotation-mark messages, and the encoding name. Timed
// like a cell, beside the copy loop on the same input, to show how much of those styles' time
// it takes.
void bench_lookups(benchmark::State &state, const std::string *input) {
  bench_beside_copy(state, input, [] {
    return translate("`") != translate("'") && locale_charset() != nullptr;
  });
}

}  // namespace

int main(int argc, char **argv) {
  setlocale(LC_ALL, "");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  static std::string inputs[kind_count][size_count];
  static quoting_options options[style_count];
  for (size_t style = 0; style < style_count; ++style) {
    options[style] = quoting_options{};
    if (style_table[style].style == quoting_style::custom)
      set_custom_quoting(&options[style], "<<", ">>");
    else
      set_quoting_style(&options[style], style_table[style].style);
  }

  for (size_t size = 0; size < size_count; ++size) {
    for (size_t kind = 0; kind < kind_count; ++kind) {
      inputs[kind][size] = kind_table[kind].make(size_table[size]);
      for (size_t style = 0; style < style_count; ++style) {
        std::string name = std::string(style_table[style].name) + "/" + kind_table[kind].name +
                           "/" + std::to_string(size_table[size]);
        benchmark::RegisterBenchmark(name.c_str(), bench_cell, &options[style],
                                     &inputs[kind][size])
            ->UseManualTime()
            ->MinTime(0.1);
      }
    }
  }

  static std::string lookups_input = plain_ascii(16);
  benchmark::RegisterBenchmark("catalogue-lookups/16", bench_lookups, &lookups_input)
      ->UseManualTime()
      ->MinTime(0.1);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
