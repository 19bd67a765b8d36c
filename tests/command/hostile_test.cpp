// halto tests - the real binary against huge and many operands and hostile environments.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "c_strtod.h"
#include "dtotimespec.h"
#include "expected_texts.h"
#include "subprocess.h"
#include "temp_folder.h"
#include "time_scale.h"

namespace {

// Under the sanitizers or valgrind, whose realloc moves every block it grows.
bool reallocs_copy() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return time_scale() > 1;
}

// The fastest of three runs: the least disturbed by the rest of the machine.
double fastest_seconds(const std::string &program, const std::vector<std::string> &argv,
                       const process_options &options) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) best = std::min(best, run_process(program, argv, options).seconds);
  return best;
}

// Work linear in the input: four times the input may take four times as long, and then
// some, for noise; quadratic work would take sixteen.
void expect_linear(double seconds_1x, double seconds_4x) {
  EXPECT_LT(seconds_4x, 8 * seconds_1x + 0.25 * time_scale())
      << "1x: " << seconds_1x << " s, 4x: " << seconds_4x << " s";
}

// Control bytes as the locale style writes them: letter escapes where C has one, three octal
// digits otherwise.
std::string escaped_control_bytes(const std::string &bytes) {
  static const char *const letters[] = {"\\a", "\\b", "\\t", "\\n", "\\v", "\\f", "\\r"};
  std::string out;
  for (char c : bytes) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 7 && b <= 13) {
      out += letters[b - 7];
    } else {
      char octal[5];
      snprintf(octal, sizeof octal, "\\%03o", b);
      out += octal;
    }
  }
  return out;
}

std::string control_bytes(size_t length) {
  std::string bytes;
  for (size_t i = 0; i < length; ++i) {
    size_t k = i % 32;
    bytes += static_cast<char>(k == 0 ? 0x7F : k);  // 0x01 to 0x1F and DEL
  }
  return bytes;
}

// The kernel takes one argument of at most 32 pages, its NUL included.
constexpr size_t longest_argument = 32 * 4096 - 1;

TEST(HugeOperands, LongestControlByteOperandIsQuotedWhole) {
  struct row {
    const char *locale;
    std::string opening, closing;
  };
  for (const row &r : {row{"C", "'", "'"}, row{"C.UTF-8", "\u2018", "\u2019"}}) {
    SCOPED_TRACE(r.locale);
    const process_options options = {.env = locale_env(r.locale)};
    std::string operand = control_bytes(longest_argument);
    process_result result = run_halto({operand}, options);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err == invalid_interval(r.opening + escaped_control_bytes(operand) +
                                               r.closing))
        << "stderr of " << result.err.size() << " bytes starts: " << result.err.substr(0, 200);

    double seconds_1x =
        fastest_seconds(HALTO_BINARY, {"halto", control_bytes(longest_argument / 4)}, options);
    double seconds_4x = fastest_seconds(HALTO_BINARY, {"halto", operand}, options);
    expect_linear(seconds_1x, seconds_4x);
  }
}

// Many operands, each read as the command reads it, added up in the same order.
std::vector<std::string> many_operands(size_t count, double *total) {
  static const char *const cycle[] = {"0.25", "1e-3m", "0x1p-4", "2e-6h", " 0.5", "0", "7e-7d",
                                      "1.5s", "0X.8", "3E-2"};
  std::vector<std::string> operands;
  *total = 0;
  for (size_t i = 0; i < count; ++i) {
    const char *operand = cycle[i % (sizeof cycle / sizeof cycle[0])];
    operands.push_back(operand);
    char *end;
    double value = c_strtod(operand, &end);
    double multiplier = *end == 'm' ? 60 : *end == 'h' ? 3600 : *end == 'd' ? 86400 : 1;
    *total += value * multiplier;
  }
  return operands;
}

TEST(HugeOperands, HundredThousandOperandsAreAddedUp) {
  char log_name[] = "/tmp/halto-many-XXXXXX";
  int fd = mkstemp(log_name);
  ASSERT_GE(fd, 0);
  close(fd);
  const process_options options = {.env = {"PATH=/usr/bin:/bin",
                                           std::string("HALTO_PROBE_LOG=") + log_name}};

  double total;
  std::vector<std::string> argv = many_operands(100000, &total);
  argv.insert(argv.begin(), "halto");
  process_result r = run_process(HALTO_SLEEP_PROBE, argv, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::ifstream log(log_name);
  std::stringstream waited;
  waited << log.rdbuf();
  struct timespec expected = dtotimespec(total);
  // The probe logs each nanosleep request; a wait under 24 days is one request.
  EXPECT_EQ(waited.str(), std::to_string(expected.tv_sec) + " " +
                              std::to_string(expected.tv_nsec) + "\n");
  unlink(log_name);

  std::vector<std::string> quarter = many_operands(25000, &total);
  quarter.insert(quarter.begin(), "halto");
  double seconds_1x = fastest_seconds(HALTO_SLEEP_PROBE, quarter, options);
  double seconds_4x = fastest_seconds(HALTO_SLEEP_PROBE, argv, options);
  expect_linear(seconds_1x, seconds_4x);
  unlink(log_name);
}

TEST(HugeOperands, RealWaitAfterManyZeros) {
  std::vector<std::string> args(99999, "0");
  args.push_back("0.2");
  process_result r = run_halto(args, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_GE(r.seconds, 0.2);
  EXPECT_LT(r.seconds, 5.0 * time_scale());
}

// A scratch folder, removed with everything in it.
class Environments : public TempFolderTest {
 protected:
  Environments() : TempFolderTest("halto-env") {}

  // A folder named `name` holding `alias_file` as its charset.alias.
  std::string alias_folder(const std::string &name, const std::string &alias_file) {
    std::string folder = folder_ + "/" + name;
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/charset.alias", std::ios::binary) << alias_file;
    return folder;
  }

  static process_result bad_operand(std::vector<std::string> env) {
    return run_halto({"5x"}, {.env = std::move(env), .timeout_seconds = 10 * time_scale()});
  }
};

const std::string utf8_quoted = "\u20185x\u2019";
const std::string ascii_quoted = "'5x'";

std::vector<std::string> with(std::vector<std::string> env, const std::string &variable) {
  env.push_back(variable);
  return env;
}

TEST_F(Environments, LocalesThatDoNotExistFallBackToC) {
  const std::string locpath = "LOCPATH=" HALTO_TEST_LOCALES;
  // musl takes every locale name but C and POSIX for a UTF-8 locale and starts in C.UTF-8 when
  // no variable names a locale: musl_err is what it gives.
  const std::string utf8_err = invalid_interval(utf8_quoted);
  struct row {
    const char *name;
    std::vector<std::string> env;
    std::string quoted;
    std::string musl_err;
  };
  const std::vector<row> rows = {
      {"no locale variables", {"PATH=/usr/bin:/bin"}, ascii_quoted, utf8_err},
      {"empty locale variables", {"LC_ALL=", "LANG=", "LC_CTYPE=", "LC_MESSAGES="}, ascii_quoted,
       utf8_err},
      {"LC_ALL naming a missing locale", {locpath, "LC_ALL=xx_YY.UTF-8"}, ascii_quoted, utf8_err},
      {"LC_ALL missing over a good LANG", {locpath, "LANG=C.UTF-8", "LC_ALL=xx_YY"}, ascii_quoted,
       utf8_err},
      {"LC_ALL as a path", {locpath, "LC_ALL=../../../../etc/passwd"}, ascii_quoted, utf8_err},
      {"LC_ALL of junk bytes", {locpath, "LC_ALL=\x01\xff\x7f."}, ascii_quoted, utf8_err},
      // A made-up name: a machine's own locales (Debian's locales-all) are found whatever
      // LOCPATH says.
      {"LOCPATH missing", {"LOCPATH=/nonexistent/halto", "LC_ALL=xx_HALTO.UTF-8"}, ascii_quoted,
       utf8_err},
      {"a missing LC_MESSAGES beside a good LC_CTYPE",
       {locpath, "LC_CTYPE=C.UTF-8", "LC_MESSAGES=xx_YY"}, ascii_quoted, utf8_err},
      {"a good LC_CTYPE alone", {locpath, "LC_CTYPE=C.UTF-8"}, utf8_quoted, utf8_err},
      {"a good LC_ALL", {locpath, "LC_ALL=C.UTF-8"}, utf8_quoted, utf8_err},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    process_result result = bad_operand(r.env);
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, halto_on_musl ? r.musl_err : invalid_interval(r.quoted));
  }
}

// Each row's alias folder either maps UTF-8 to a name without marks of its own, which turns the
// marks into apostrophes, or leaves the locale's own name, and its marks, alone.
TEST_F(Environments, AliasFilesThatCannotBeUsedChangeNothing) {
  const std::string mapping = "# the name of C.UTF-8\nUTF-8 X-HALTO-TEST\n";
  std::string readable = alias_folder("readable", mapping);

  std::string plain_file = folder_ + "/plain-file";
  std::ofstream(plain_file) << mapping;

  std::string linked = folder_ + "/linked";
  std::filesystem::create_directory(linked);
  std::filesystem::create_symlink(readable + "/charset.alias", linked + "/charset.alias");

  std::string nested = folder_ + "/nested";
  std::filesystem::create_directories(nested + "/charset.alias");

  // The table grows by one realloc per entry: cheap with the C library's allocator, but the
  // sanitizers' and valgrind's copy the block every time, so there a smaller file does.
  const size_t huge_size = reallocs_copy() ? 256 * 1024 : 2 * 1024 * 1024;
  std::string huge_file;
  for (int i = 0; huge_file.size() < huge_size; ++i)
    huge_file += "alias-" + std::to_string(i) + " canonical-" + std::to_string(i) + "\n";
  std::string huge = alias_folder("huge", huge_file + mapping);

  std::mt19937 random(20260101);
  std::string garbage;
  while (garbage.size() < 64 * 1024) {
    char b = static_cast<char>(random() & 0xFF);
    if (b != '*' && b != 'U') garbage += b;  // no entry can then match UTF-8
  }
  std::string binary = alias_folder("binary", garbage);
  std::string comments = alias_folder("comments", "# nothing\n\n  \t# but comments\n#");
  std::string lone_word = alias_folder("lone-word", "UTF-8\n");

  struct row {
    const char *name;
    std::string folder;
    std::string quoted;
  };
  const std::vector<row> rows = {
      {"a readable alias file", readable, ascii_quoted},
      {"the folder given with a final slash", readable + "/", ascii_quoted},
      {"a huge alias file, mapping at its end", huge, ascii_quoted},
      {"a missing folder", folder_ + "/missing", utf8_quoted},
      {"a file instead of a folder", plain_file, utf8_quoted},
      {"an alias file that is a symbolic link", linked, utf8_quoted},
      {"an alias file that is a folder", nested, utf8_quoted},
      {"binary garbage", binary, utf8_quoted},
      {"only comments", comments, utf8_quoted},
      {"a lone word", lone_word, utf8_quoted},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.name);
    process_result result =
        bad_operand(with(locale_env("C.UTF-8"), "CHARSETALIASDIR=" + r.folder));
    ASSERT_TRUE(result.exited) << "signal " << result.signal;
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, invalid_interval(r.quoted));
    EXPECT_LT(result.seconds, 5.0 * time_scale());
  }
}

TEST_F(Environments, UnreadableAliasFileChangesNothing) {
  // Root reads any file: as root, the runs are made as nobody, of a copy of the binary and of
  // the locale that nobody can read wherever the build tree lies.
  std::string binary = HALTO_BINARY;
  std::vector<std::string> env = locale_env("C.UTF-8");
  std::vector<std::string> argv = {binary, "5x"};
  if (geteuid() == 0) {
    binary = shared_copy(HALTO_BINARY);
    const std::string locale = shared_copy(HALTO_TEST_LOCALES "/C.UTF-8");
    ASSERT_FALSE(binary.empty() || locale.empty());
    env = {"PATH=/usr/bin:/bin", "LOCPATH=" + locale.substr(0, locale.rfind('/')),
           "LC_ALL=C.UTF-8"};
    argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
            binary, "5x"};
  }
  const process_options options = {.env = with(env, "CHARSETALIASDIR=" + folder_)};
  std::ofstream(folder_ + "/charset.alias") << "UTF-8 X-HALTO-TEST\n";
  chmod(folder_.c_str(), 0755);
  process_result readable = run_process(argv[0], argv, options);
  EXPECT_EQ(readable.status, 1);
  EXPECT_EQ(readable.err, invalid_interval(ascii_quoted, binary));

  ASSERT_EQ(chmod((folder_ + "/charset.alias").c_str(), 0), 0);
  process_result unreadable = run_process(argv[0], argv, options);
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err, invalid_interval(utf8_quoted, binary));
}

// Opening a FIFO for reading waits for a writer that never comes, unless it does not wait.
TEST_F(Environments, AliasFileThatIsAFifoDoesNotHang) {
  std::string folder = folder_ + "/fifo";
  std::filesystem::create_directory(folder);
  ASSERT_EQ(mkfifo((folder + "/charset.alias").c_str(), 0600), 0);
  process_result result = bad_operand(with(locale_env("C.UTF-8"), "CHARSETALIASDIR=" + folder));
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, invalid_interval(utf8_quoted));
}

}  // namespace
