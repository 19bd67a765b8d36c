// halto benchmark - throughput of quotearg_buffer for every style and input kind, against a
// byte-copy loop that follows the same storing rule, measured in the same run.
//
// The locale comes from the environment (setlocale at the start of main). The program prints
// one table, input bytes per second and the time relative to the copy loop, then one GOAL line
// per goal, ending in PASS or MISS. Google Benchmark's own flags still apply: for instance
// --benchmark_filter to run a part, --benchmark_out=FILE for the raw figures as JSON.
#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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

struct input_size {
  const char *name;
  size_t bytes;
};

constexpr input_size size_table[] = {{"16 B", 16}, {"4 KiB", 4096}, {"1 MiB", 1 << 20}};
constexpr size_t size_count = sizeof size_table / sizeof size_table[0];

// Row style_count stands for the copy loop.
struct cell {
  size_t style;
  size_t kind;
  size_t size;
};

void bench_engine(benchmark::State &state, const quoting_options *options,
                  const std::string *input) {
  size_t needed = quotearg_buffer(nullptr, 0, input->data(), input->size(), options);
  std::vector<char> out(needed + 1);
  for (auto _ : state) {
    size_t length = quotearg_buffer(out.data(), out.size(), input->data(), input->size(), options);
    benchmark::DoNotOptimize(length);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input->size()));
}

void bench_copy(benchmark::State &state, const std::string *input) {
  std::vector<char> out(input->size() + 1);
  for (auto _ : state) {
    size_t length = copy_reference(out.data(), out.size(), input->data(), input->size());
    benchmark::DoNotOptimize(length);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input->size()));
}

// Keeps the best rate of the repetitions of each benchmark; prints the table and the goals
// at the end instead of a line per run.
class table_reporter : public benchmark::BenchmarkReporter {
 public:
  explicit table_reporter(const std::map<std::string, cell> *cells) : cells_(cells) {}

  bool ReportContext(const Context &) override { return true; }

  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto found = cells_->find(run.run_name.function_name);
      auto counter = run.counters.find("bytes_per_second");
      if (found == cells_->end() || counter == run.counters.end()) continue;
      const cell &at = found->second;
      double &best = rate_[at.style][at.kind][at.size];
      best = std::max(best, counter->second.value);
    }
  }

  void Finalize() override {
    print_table();
    print_goals();
  }

 private:
  // Time per byte relative to the copy loop on the same input; 0 when a figure is missing.
  double ratio(size_t style, size_t kind, size_t size) const {
    double engine = rate_[style][kind][size];
    double copy = rate_[style_count][kind][size];
    return engine > 0 && copy > 0 ? copy / engine : 0;
  }

  void print_table() const {
    printf("%-20s %-10s", "style", "input");
    for (const input_size &size : size_table) printf(" %19s", size.name);
    printf("\n%-20s %-10s", "", "");
    for (size_t s = 0; s < size_count; ++s) printf(" %10s %8s", "MB/s", "x copy");
    printf("\n");
    for (size_t kind = 0; kind < kind_count; ++kind) {
      for (size_t style = 0; style <= style_count; ++style) {
        const char *name = style < style_count ? style_table[style].name : "(copy loop)";
        printf("%-20s %-10s", name, kind_table[kind].name);
        for (size_t size = 0; size < size_count; ++size) {
          double mb = rate_[style][kind][size] / 1e6;
          if (style == style_count)
            printf(" %10.1f %8s", mb, "1.00");
          else
            printf(" %10.1f %8.2f", mb, ratio(style, kind, size));
        }
        printf("\n");
      }
    }
    printf("\n");
  }

  // The worst ratio over the given styles and kinds at every size, with where it was found.
  struct worst {
    double ratio = 0;
    size_t style = 0, kind = 0, size = 0;
    bool complete = true;
  };

  worst find_worst(const std::vector<size_t> &styles, const std::vector<size_t> &kinds) const {
    worst found;
    for (size_t style : styles)
      for (size_t kind : kinds)
        for (size_t size = 0; size < size_count; ++size) {
          double r = ratio(style, kind, size);
          if (r == 0) found.complete = false;
          if (r > found.ratio) found = {r, style, kind, size, found.complete};
        }
    return found;
  }

  void print_goal(const char *goal, double limit, const std::vector<size_t> &styles,
                  const std::vector<size_t> &kinds) const {
    worst found = find_worst(styles, kinds);
    bool pass = found.complete && found.ratio <= limit;  // a figure left out counts as a miss
    printf("GOAL %-60s worst %6.2fx (%s, %s, %s) %s\n", goal, found.ratio,
           style_table[found.style].name, kind_table[found.kind].name,
           size_table[found.size].name, pass ? "PASS" : "MISS");
  }

  void print_goals() const {
    std::vector<size_t> every_style, every_kind;
    for (size_t style = 0; style < style_count; ++style) every_style.push_back(style);
    for (size_t kind = 0; kind < kind_count; ++kind) every_kind.push_back(kind);
    const std::vector<size_t> ascii = {0};
    print_goal("engine: literal on plain ASCII within 1.5x of the copy loop", 1.5, {0}, ascii);
    for (size_t style = 1; style <= 7; ++style) {
      std::string goal = std::string("engine: ") + style_table[style].name +
                         " on plain ASCII within 3x of the copy loop";
      print_goal(goal.c_str(), 3, {style}, ascii);
    }
    print_goal("engine: every style on every input within 20x of the copy loop", 20, every_style,
               every_kind);
  }

  const std::map<std::string, cell> *cells_;
  double rate_[style_count + 1][kind_count][size_count] = {};
};

}  // namespace

int main(int argc, char **argv) {
  setlocale(LC_ALL, "");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  printf("quoting engine in the locale %s (MB_CUR_MAX %zu): input bytes per second, best of 3;\n"
         "\"x copy\" is the time per byte relative to the copy loop on the same input\n\n",
         setlocale(LC_ALL, nullptr), MB_CUR_MAX);

  static std::string inputs[kind_count][size_count];
  static quoting_options options[style_count];
  for (size_t style = 0; style < style_count; ++style) {
    options[style] = quoting_options{};
    if (style_table[style].style == quoting_style::custom)
      set_custom_quoting(&options[style], "<<", ">>");
    else
      set_quoting_style(&options[style], style_table[style].style);
  }

  std::map<std::string, cell> cells;
  for (size_t size = 0; size < size_count; ++size) {
    for (size_t kind = 0; kind < kind_count; ++kind) {
      inputs[kind][size] = kind_table[kind].make(size_table[size].bytes);
      const std::string *input = &inputs[kind][size];
      std::string where =
          std::string(kind_table[kind].name) + "/" + std::to_string(size_table[size].bytes);
      std::string name = "copy/" + where;
      cells[name] = {style_count, kind, size};
      benchmark::RegisterBenchmark(name.c_str(), bench_copy, input)
          ->MinTime(0.05)
          ->Repetitions(3);
      for (size_t style = 0; style < style_count; ++style) {
        name = std::string(style_table[style].name) + "/" + where;
        cells[name] = {style, kind, size};
        benchmark::RegisterBenchmark(name.c_str(), bench_engine, &options[style], input)
            ->MinTime(0.05)
            ->Repetitions(3);
      }
    }
  }

  table_reporter reporter(&cells);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
