// halto tests - the encoding name through the charset alias file, and the locale's marks.
#include "locale_charset.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <libintl.h>
#include <locale.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "quotearg.h"
#include "allocation_wraps.h"
#include "quoting_test_support.h"
#include "temp_folder.h"

// The test target links with --wrap for open, open64 (the name of open where off_t is made 64
// bits wide on a 32-bit machine) and their fortified entry points __open_2 and __open64_2, which
// a fortified build may call in their place: the module's calls come here, so that a test can
// see the path it opens. Its allocations go through allocation_wraps, so that one can be made
// to fail.
extern "C" {
int __real_open(const char *path, int flags, ...);
int __real_open64(const char *path, int flags, ...);
int __real___open_2(const char *path, int flags);
int __real___open64_2(const char *path, int flags);
int __wrap_open(const char *path, int flags, ...);
int __wrap_open64(const char *path, int flags, ...);
int __wrap___open_2(const char *path, int flags);
int __wrap___open64_2(const char *path, int flags);
}

namespace {
std::vector<std::string> opened_paths;
std::vector<int> open_flags;

void record_open(const char *path, int flags) {
  opened_paths.push_back(path);
  open_flags.push_back(flags);
}

// The mode argument of an open with `flags`, which only O_CREAT gives.
mode_t open_mode(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}
}  // namespace

extern "C" {
int __wrap_open(const char *path, int flags, ...) {
  record_open(path, flags);
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = open_mode(flags, arguments);
  va_end(arguments);
  return __real_open(path, flags, mode);
}
int __wrap_open64(const char *path, int flags, ...) {
  record_open(path, flags);
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = open_mode(flags, arguments);
  va_end(arguments);
  return __real_open64(path, flags, mode);
}
// The fortified entry points take no mode: a call with O_CREAT never comes to them.
int __wrap___open_2(const char *path, int flags) {
  record_open(path, flags);
  return __real___open_2(path, flags);
}
int __wrap___open64_2(const char *path, int flags) {
  record_open(path, flags);
  return __real___open64_2(path, flags);
}
}

namespace {

// Runs `body` in a forked child and returns what it returned. The alias table is read once
// per process, and this process never reads it, so each child starts afresh.
std::string in_fresh_process(const std::function<std::string()> &body) {
  int fds[2];
  if (pipe(fds) != 0) return "<no pipe>";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    alarm(20);  // a child that hangs ends, and the test fails instead of waiting
    opened_paths.clear();
    open_flags.clear();
    std::string result = body();
    const char *p = result.data();
    size_t left = result.size();
    while (left > 0) {
      ssize_t n = write(fds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child failed>";
  return result;
}

// The encoding name in `locale`, in this (child) process.
std::string charset_in(const char *locale) {
  if (!use_locale(locale)) return std::string("<no locale ") + locale + ">";
  return locale_charset();
}

class LocaleCharset : public TempFolderTest {
 protected:
  LocaleCharset() : TempFolderTest("halto-charset") {}

  // Writes the alias file with `text` into the test folder.
  void write_alias_file(const std::string &text, const std::string &name = "charset.alias") {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
  }

  // The encoding names in each of `locales`, in one fresh process whose CHARSETALIASDIR is
  // `directory` (the test folder when null), joined by commas.
  std::string charsets(std::vector<const char *> locales, const char *directory = nullptr) {
    std::string dir = directory != nullptr ? directory : folder_;
    return in_fresh_process([&] {
      use_locale("C");
      setenv("CHARSETALIASDIR", dir.c_str(), 1);
      std::string names;
      for (const char *locale : locales) names += (names.empty() ? "" : ",") + charset_in(locale);
      return names;
    });
  }

};

TEST_F(LocaleCharset, WithoutAliasFile) {
  EXPECT_EQ(charsets({"C", "C.UTF-8", "zh_CN.GB18030", "en_US.ISO-8859-1", "zh_TW.BIG5"}),
            "ANSI_X3.4-1968,UTF-8,GB18030,ISO-8859-1,BIG5");
}

TEST_F(LocaleCharset, AliasesMapNames) {
  write_alias_file("ANSI_X3.4-1968 ASCII\nUTF-8 utf8x\n");
  EXPECT_EQ(charsets({"C", "C.UTF-8", "en_US.ISO-8859-1"}), "ASCII,utf8x,ISO-8859-1");
}

TEST_F(LocaleCharset, AliasesAreCaseSensitive) {
  write_alias_file("utf-8 LOWER\nansi_x3.4-1968 LOWER\n");
  EXPECT_EQ(charsets({"C.UTF-8", "C"}), "UTF-8,ANSI_X3.4-1968");
}

TEST_F(LocaleCharset, FirstMatchWinsAndStarMatchesAll) {
  write_alias_file("UTF-8 FIRST\n* STAR\nANSI_X3.4-1968 NEVER\n");
  EXPECT_EQ(charsets({"C.UTF-8", "C", "zh_TW.BIG5"}), "FIRST,STAR,STAR");
  write_alias_file("* STAR\nUTF-8 LATER\n");
  EXPECT_EQ(charsets({"C.UTF-8", "C"}), "STAR,STAR");
}

TEST_F(LocaleCharset, SymbolicLinkIsNotRead) {
  write_alias_file("UTF-8 MAPPED\n", "real.alias");
  ASSERT_EQ(symlink((folder_ + "/real.alias").c_str(), (folder_ + "/charset.alias").c_str()), 0);
  EXPECT_EQ(charsets({"C.UTF-8"}), "UTF-8");
  // Only the last component must not be a link: a linked folder is followed.
  std::filesystem::remove(folder_ + "/charset.alias");
  std::filesystem::create_directory(folder_ + "/real");
  std::filesystem::rename(folder_ + "/real.alias", folder_ + "/real/charset.alias");
  ASSERT_EQ(symlink((folder_ + "/real").c_str(), (folder_ + "/linked").c_str()), 0);
  EXPECT_EQ(charsets({"C.UTF-8"}, (folder_ + "/linked").c_str()), "MAPPED");
}

TEST_F(LocaleCharset, FifoOrFolderIsNotWaitedFor) {
  ASSERT_EQ(mkfifo((folder_ + "/charset.alias").c_str(), 0600), 0);
  EXPECT_EQ(charsets({"C.UTF-8"}), "UTF-8");
  std::filesystem::remove(folder_ + "/charset.alias");
  std::filesystem::create_directory(folder_ + "/charset.alias");
  EXPECT_EQ(charsets({"C.UTF-8"}), "UTF-8");
}

TEST_F(LocaleCharset, CommentsAndBlankLines) {
  write_alias_file("# UTF-8 COMMENT\n\n  \t# UTF-8 INDENTED\nUTF-8 REAL # UTF-8 TRAILING\n#end");
  EXPECT_EQ(charsets({"C.UTF-8"}), "REAL");
  write_alias_file("# only\n\n \t \n# comments");
  EXPECT_EQ(charsets({"C.UTF-8", "C"}), "UTF-8,ANSI_X3.4-1968");
  // "#" as the second word, or inside a word, is an ordinary byte.
  write_alias_file("UTF-8 #hash\n");
  EXPECT_EQ(charsets({"C.UTF-8"}), "#hash");
  write_alias_file("UTF-8#x NOT\nANSI_X3.4-1968 #\n");
  EXPECT_EQ(charsets({"C.UTF-8", "C"}), "UTF-8,#");
  // An entry may span lines.
  write_alias_file("UTF-8\n\n   SPANNED\n");
  EXPECT_EQ(charsets({"C.UTF-8"}), "SPANNED");
}

TEST_F(LocaleCharset, CarriageReturnBeforeHashStartsAWord) {
  // Only space, tab and newline are skipped before an entry: after a carriage return the "#"
  // is an alias, and the words after it pair up as entries.
  write_alias_file("\r# x UTF-8 CR-READ\n");
  EXPECT_EQ(charsets({"C.UTF-8"}), "CR-READ");
  write_alias_file(" # x UTF-8 CR-READ\n");
  EXPECT_EQ(charsets({"C.UTF-8"}), "UTF-8");
}

TEST_F(LocaleCharset, LongWordsAreCutAfter50Bytes) {
  // A 60-byte word reads as words of 50 and 10 bytes: here the 10 are "ISO-8859-1".
  write_alias_file("ANY " + std::string(50, 'x') + "ISO-8859-1 SPLIT\n");
  EXPECT_EQ(charsets({"en_US.ISO-8859-1"}), "SPLIT");
  write_alias_file("ISO-8859-1 " + std::string(60, 'y') + "\n");
  EXPECT_EQ(charsets({"en_US.ISO-8859-1"}), std::string(50, 'y'));

  // A canonical name cut after 50 bytes ends its entry, and its rest stands where the next
  // entry could begin: a "#" there starts a comment, which ends with its line. Were the "#" an
  // ordinary byte, "#z" and "y" would pair up, and UTF-8 would become SEEN.
  write_alias_file("ISO-8859-1 " + std::string(50, 'c') + "#z y UTF-8 SEEN\n" +
                   "ANSI_X3.4-1968 NEXT-LINE\n");
  EXPECT_EQ(charsets({"en_US.ISO-8859-1", "C.UTF-8", "C"}),
            std::string(50, 'c') + ",UTF-8,NEXT-LINE");
  // An alias cut after 50 bytes leaves its rest to be read as the canonical name of the same
  // entry, where a "#" is an ordinary byte.
  write_alias_file(std::string(50, 'a') + "#ordinary UTF-8 SEEN\n");
  char *aliases = read_charset_aliases(folder_.c_str());
  ASSERT_NE(aliases, nullptr);
  EXPECT_STREQ(lookup_charset_alias(aliases, std::string(50, 'a').c_str()), "#ordinary");
  EXPECT_STREQ(lookup_charset_alias(aliases, "UTF-8"), "SEEN");
  free(aliases);
}

// Words of 49, 50 and 51 bytes, at the edge of the 50-byte cut: each is read whole up to 50
// bytes into its buffer with its NUL, and the 51st byte is the next word.
TEST_F(LocaleCharset, WordsAtTheCut) {
  const std::string a49(49, 'a'), a50(50, 'a'), c49(49, 'c'), c50(50, 'c');
  struct at_the_cut {
    std::string text;
    std::vector<std::pair<std::string, std::string>> lookups;  // name, its canonical name
  };
  const at_the_cut cases[] = {
      {a49 + " FORTY-NINE\n", {{a49, "FORTY-NINE"}, {a50, a50}}},
      {a50 + " FIFTY\n", {{a50, "FIFTY"}, {a49, a49}}},
      {a50 + "b FIFTY-ONE NEXT\n", {{a50, "b"}, {"FIFTY-ONE", "NEXT"}}},
      {"UTF-8 " + c49 + "\n", {{"UTF-8", c49}}},
      {"UTF-8 " + c50 + "\n", {{"UTF-8", c50}}},
      {"UTF-8 " + c50 + "d NEXT\n", {{"UTF-8", c50}, {"d", "NEXT"}}},
      {a50 + " " + c50 + "\n" + a49 + " " + c49 + "\n", {{a50, c50}, {a49, c49}}},
  };
  for (const at_the_cut &c : cases) {
    SCOPED_TRACE(c.text);
    write_alias_file(c.text);
    char *aliases = read_charset_aliases(folder_.c_str());
    ASSERT_NE(aliases, nullptr);
    for (const auto &[name, canonical] : c.lookups)
      EXPECT_EQ(lookup_charset_alias(aliases, name.c_str()), canonical) << name;
    free(aliases);
  }
}

TEST_F(LocaleCharset, LoneLastWordIsIgnored) {
  write_alias_file("ANSI_X3.4-1968 FIRST\nUTF-8");
  EXPECT_EQ(charsets({"C", "C.UTF-8"}), "FIRST,UTF-8");
}

TEST_F(LocaleCharset, TableIsReadOncePerProcess) {
  std::string dir = folder_;
  std::string names = in_fresh_process([&] {
    use_locale("C.UTF-8");
    setenv("CHARSETALIASDIR", dir.c_str(), 1);
    std::string before = locale_charset();
    std::ofstream(dir + "/charset.alias") << "UTF-8 CREATED\n";
    std::string after = locale_charset();
    setenv("CHARSETALIASDIR", "/", 1);
    return before + "," + after + "," + std::to_string(opened_paths.size());
  });
  EXPECT_EQ(names, "UTF-8,UTF-8,1");

  write_alias_file("UTF-8 FIRST\n");
  names = in_fresh_process([&] {
    use_locale("C.UTF-8");
    setenv("CHARSETALIASDIR", dir.c_str(), 1);
    std::string before = locale_charset();
    std::ofstream(dir + "/charset.alias") << "UTF-8 CHANGED\n";
    // The encoding name itself is asked for on every call.
    std::string in_c = charset_in("C");
    use_locale("C.UTF-8");
    return before + "," + in_c + "," + locale_charset();
  });
  EXPECT_EQ(names, "FIRST,ANSI_X3.4-1968,FIRST");
}

// The reading step on its own, as often as asked: each call reads the file as it is now into a
// block of its own, which the lookup then answers from.
TEST_F(LocaleCharset, AliasFileReadAndLookedUpDirectly) {
  write_alias_file("UTF-8 FIRST\n* STAR\n");
  char *first = read_charset_aliases(folder_.c_str());
  ASSERT_NE(first, nullptr);
  write_alias_file("UTF-8 SECOND\n");
  char *second = read_charset_aliases(folder_.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(lookup_charset_alias(first, "UTF-8"), "FIRST");
  EXPECT_STREQ(lookup_charset_alias(first, "BIG5"), "STAR");
  EXPECT_STREQ(lookup_charset_alias(second, "UTF-8"), "SECOND");
  EXPECT_STREQ(lookup_charset_alias(second, "BIG5"), "BIG5");
  EXPECT_STREQ(lookup_charset_alias(second, ""), "ASCII");
  free(first);
  free(second);

  EXPECT_EQ(read_charset_aliases((folder_ + "/missing").c_str()), nullptr);
  write_alias_file("# no entry\n");
  EXPECT_EQ(read_charset_aliases(folder_.c_str()), nullptr);
  EXPECT_STREQ(lookup_charset_alias(nullptr, "UTF-8"), "UTF-8");
  EXPECT_STREQ(lookup_charset_alias(nullptr, ""), "ASCII");
}

// The path and flags of the one open the module makes, with CHARSETALIASDIR set to `value`
// (unset when null).
std::string opened_with(const char *value) {
  return in_fresh_process([&] {
    if (value == nullptr)
      unsetenv("CHARSETALIASDIR");
    else
      setenv("CHARSETALIASDIR", value, 1);
    locale_charset();
    if (opened_paths.size() != 1)
      return std::string("opens: ") + std::to_string(opened_paths.size());
    bool no_follow = (open_flags[0] & O_NOFOLLOW) != 0;
    bool read_only = (open_flags[0] & O_ACCMODE) == O_RDONLY;
    return opened_paths[0] + (no_follow && read_only ? "" : " (flags)");
  });
}

TEST_F(LocaleCharset, AliasFilePath) {
  EXPECT_EQ(opened_with("/some/dir"), "/some/dir/charset.alias");
  EXPECT_EQ(opened_with("/some/dir/"), "/some/dir/charset.alias");
  EXPECT_EQ(opened_with("/"), "/charset.alias");
  EXPECT_EQ(opened_with("relative"), "relative/charset.alias");
  EXPECT_EQ(opened_with(""), "/usr/lib64/charset.alias");
  EXPECT_EQ(opened_with(nullptr), "/usr/lib64/charset.alias");
}

TEST_F(LocaleCharset, FailedAllocationsLeaveTheEmptyTable) {
  std::string dir = folder_;
  // Entries of 6, 6 and 9 bytes: the third entry grows the block to 21 bytes and its end.
  write_alias_file("A1 B1\nA2 B2\nUTF-8 C3\n");
  EXPECT_EQ(charsets({"C.UTF-8"}), "C3");
  std::string result = in_fresh_process([&] {
    use_locale("C.UTF-8");
    setenv("CHARSETALIASDIR", dir.c_str(), 1);
    failing_allocation_size = 22;
    std::string name = locale_charset();
    failing_allocation_size = 0;
    return name + "," + std::to_string(failed_allocations);
  });
  EXPECT_EQ(result, "UTF-8,1");

  // Without memory for the path, nothing is opened.
  result = in_fresh_process([&] {
    use_locale("C.UTF-8");
    setenv("CHARSETALIASDIR", dir.c_str(), 1);
    failing_allocation_size = dir.size() + sizeof "/charset.alias";
    std::string name = locale_charset();
    failing_allocation_size = 0;
    return name + "," + std::to_string(failed_allocations) + "," +
           std::to_string(opened_paths.size());
  });
  EXPECT_EQ(result, "UTF-8,1,0");
}

// ---------------------------------------------------------------------------------------------
// The quotation marks that follow from the encoding name and the catalogue.

// The quoted forms of "x" in the locale and clocale styles, in hexadecimal.
std::string marks_in(const char *locale) {
  if (!use_locale(locale)) return std::string("<no locale ") + locale + ">";
  return hex_of(quote("x")) + " / " + hex_of(quotearg_style(quoting_style::clocale, "x"));
}

TEST_F(LocaleCharset, MarksFollowTheEncodingName) {
  EXPECT_EQ(in_fresh_process([] { return marks_in("C.UTF-8"); }),
            "E2 80 98 78 E2 80 99 / E2 80 98 78 E2 80 99");
  EXPECT_EQ(in_fresh_process([] { return marks_in("zh_CN.GB18030"); }),
            "A1 AE 78 A1 AF / A1 AE 78 A1 AF");
  EXPECT_EQ(in_fresh_process([] { return marks_in("C"); }), "27 78 27 / 22 78 22");

  // The names UTF-8 and GB18030 match with their letters in either case, and only whole.
  write_alias_file("UTF-8 utf-8\nANSI_X3.4-1968 gB18030\n");
  EXPECT_EQ(in_fresh_process([&] {
              use_locale("C");
              setenv("CHARSETALIASDIR", folder_.c_str(), 1);
              return marks_in("C.UTF-8") + " | " + marks_in("C");
            }),
            "E2 80 98 78 E2 80 99 / E2 80 98 78 E2 80 99 | A1 AE 78 A1 AF / A1 AE 78 A1 AF");
  write_alias_file("UTF-8 UTF8\nANSI_X3.4-1968 UTF-8x\nGB18030 GB-18030\n");
  EXPECT_EQ(in_fresh_process([&] {
              use_locale("C");
              setenv("CHARSETALIASDIR", folder_.c_str(), 1);
              return marks_in("C.UTF-8") + " | " + marks_in("C") + " | " +
                     marks_in("zh_CN.GB18030");
            }),
            "27 78 27 / 22 78 22 | 27 78 27 / 22 78 22 | 27 78 27 / 22 78 22");
}

TEST(NamesEncoding, LettersInEitherCaseAndWholeNamesOnly) {
  struct named {
    const char *name, *expected;
    bool matches;
  };
  const named cases[] = {
      {"UTF-8", "UTF-8", true},     {"utf-8", "UTF-8", true},    {"Utf-8", "UTF-8", true},
      {"gb18030", "GB18030", true}, {"UTF8", "UTF-8", false},    {"UTF-", "UTF-8", false},
      {"UTF-88", "UTF-8", false},   {"", "UTF-8", false},        {"UTF_8", "UTF-8", false},
      {"\xD5TF-8", "UTF-8", false}, {"UTF-8\xE9", "UTF-8", false}, {"", "", true},
  };
  for (const named &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + c.expected);
    EXPECT_EQ(names_encoding(c.name, c.expected), c.matches);
  }
}

// A message catalogue in the C library's binary format, holding `messages` and a header that
// names UTF-8.
std::string catalogue(std::vector<std::pair<std::string, std::string>> messages) {
  messages.push_back({"", "Content-Type: text/plain; charset=UTF-8\n"});
  std::sort(messages.begin(), messages.end());
  auto u32 = [](std::string &out, size_t value) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
  };
  size_t n = messages.size();
  size_t originals = 28, translations = originals + 8 * n, strings = translations + 8 * n;
  std::string head, original_table, translation_table, data;
  for (const auto &m : messages) {
    u32(original_table, m.first.size());
    u32(original_table, strings + data.size());
    data += m.first + '\0';
  }
  for (const auto &m : messages) {
    u32(translation_table, m.second.size());
    u32(translation_table, strings + data.size());
    data += m.second + '\0';
  }
  u32(head, 0x950412de);
  u32(head, 0);
  u32(head, n);
  u32(head, originals);
  u32(head, translations);
  u32(head, 0);  // no hash table
  u32(head, strings);
  return head + original_table + translation_table + data;
}

TEST_F(LocaleCharset, TranslationSetsTheMarks) {
  std::filesystem::create_directories(folder_ + "/de/LC_MESSAGES");
  std::ofstream(folder_ + "/de/LC_MESSAGES/halto-quote-test.mo", std::ios::binary)
      << catalogue({{"`", "\xE2\x80\x9E"}});
  write_alias_file("UTF-8 ISO-8859-15\n");
  std::string dir = folder_;
  auto marks_with_catalogue = [dir](const char *alias_dir) {
    return in_fresh_process([dir, alias_dir] {
      use_locale("C");
      setenv("CHARSETALIASDIR", alias_dir, 1);
      bindtextdomain("halto-quote-test", dir.c_str());
      textdomain("halto-quote-test");
      return marks_in("de_DE.UTF-8");
    });
  };
  // The opening mark is the translation; the closing one still follows the encoding.
  EXPECT_EQ(marks_with_catalogue("/nonexistent"), "E2 80 9E 78 E2 80 99 / E2 80 9E 78 E2 80 99");
  EXPECT_EQ(marks_with_catalogue(dir.c_str()), "E2 80 9E 78 27 / E2 80 9E 78 22");

  std::ofstream(folder_ + "/de/LC_MESSAGES/halto-quote-test.mo", std::ios::binary)
      << catalogue({{"`", "\xE2\x80\x9E"}, {"'", "\xE2\x80\x9C"}});
  EXPECT_EQ(marks_with_catalogue(dir.c_str()), "E2 80 9E 78 E2 80 9C / E2 80 9E 78 E2 80 9C");
}

}  // namespace
