// halto tests - the translations in po/: formats, layout and the literal parts of each text.
#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display_columns.h"
#include "po_file.h"

namespace {

const std::string po_folder = HALTO_SOURCE_DIR "/po";

// The live entries of a catalogue; one that cannot be read fails the test. The checks of the
// translations below take those that msgfmt compiles (po_entry::translated): an entry left
// fuzzy or empty after an English text changed is never shown, and the completeness check,
// check_catalogues.sh, names it for a translator.
std::vector<po_entry> read_catalogue(const std::string &path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  return read_po_file(path);
}

std::vector<std::string> languages() {
  std::ifstream in(po_folder + "/LINGUAS");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') names.push_back(line);
  return names;
}

// A printf directive, or "%%": flags, width, precision, length and conversion, positional
// forms included.
const std::regex printf_directive(
    "%%|%([0-9]+\\$)?[-+ #0'I]*([0-9]+|\\*)?(\\.([0-9]+|\\*)?)?(hh|h|ll|l|L|q|j|z|Z|t)?"
    "[diouxXeEfFgGaAcspnm]");

// The printf directives of `text` in order, "%%" left out.
std::vector<std::string> directives(const std::string &text) {
  std::vector<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), printf_directive), end; it != end; ++it)
    if (it->str() != "%%") found.push_back(it->str());
  return found;
}

// `text` as printed with the program's name, "halto", in place of each directive: what the
// help's lines hold there. The other arguments are web addresses and names, which
// Translation.EveryLanguageInItsLocale measures as the binary prints them.
std::string as_printed(const std::string &text) {
  std::string printed;
  size_t at = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), printf_directive), end; it != end; ++it) {
    printed += text.substr(at, static_cast<size_t>(it->position()) - at);
    printed += it->str() == "%%" ? "%" : "halto";
    at = static_cast<size_t>(it->position() + it->length());
  }
  return printed + text.substr(at);
}

// What the user types or reads as it stands: option names, the quoted suffix letters, the
// addresses in angle brackets and the command that opens the manual.
std::vector<std::string> literal_parts(const std::string &text) {
  static const std::regex literal("--[a-z]+|'[a-z]'|<[^<>]+>|info '\\(toolrack\\) %s%s'");
  std::vector<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
    found.push_back(it->str());
  std::sort(found.begin(), found.end());
  return found;
}

size_t leading_newlines(const std::string &text) {
  return std::min(text.find_first_not_of('\n'), text.size());
}

size_t trailing_newlines(const std::string &text) {
  size_t last = text.find_last_not_of('\n');
  return last == std::string::npos ? text.size() : text.size() - 1 - last;
}

bool is_format(const po_entry &entry) {
  return std::find(entry.flags.begin(), entry.flags.end(), "c-format") != entry.flags.end() ||
         !directives(entry.msgid).empty();
}

TEST(Catalogue, DirectiveScanSeesWhatPrintfSees) {
  EXPECT_EQ(directives("Written by %s and %s.\n"), (std::vector<std::string>{"%s", "%s"}));
  EXPECT_EQ(directives("100%% of %2$s, %1$-10.3lf"),
            (std::vector<std::string>{"%2$s", "%1$-10.3lf"}));
  EXPECT_NE(directives("Geschrieben von %s.\n"), directives("Written by %s and %s.\n"));
  EXPECT_NE(directives("%d %s"), directives("%s %d"));
}

// A Chinese or Japanese character takes two columns, an accented letter written as a letter
// and a combining accent takes one; the bytes would say otherwise for all of these.
TEST(Catalogue, ColumnsAreWhatATerminalShows) {
  EXPECT_EQ(columns("halto 5x"), 8);
  EXPECT_EQ(columns("„5x“ «5x» Übersetzung"), 21);
  EXPECT_EQ(columns("e\u0301t\u00e9"), 3);
  EXPECT_EQ(columns("使用法: 「5x」"), 14);
  EXPECT_EQ(columns("暂停（秒）"), 10);
  EXPECT_EQ(columns(""), 0);
  EXPECT_EQ(columns("\xE4\xBD"), -1);  // cut off in the middle of a character
  EXPECT_EQ(columns("\xFF"), -1);
  EXPECT_EQ(columns("a\tb"), -1);
  std::string forty_wide;
  for (int i = 0; i < 4; ++i) forty_wide += "一二三四五六七八九十";
  EXPECT_EQ(widest_line("short\n" + forty_wide + "\nshort\n"), 80);
}

TEST(Catalogue, EveryLanguageIsListedAndRead) {
  const std::vector<std::string> names = languages();
  EXPECT_GE(names.size(), 2u);
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(read_catalogue(po_folder + "/" + name + ".po").empty());
  }
}

// A format's translation takes the same arguments in the same order; anything else makes
// printf read the wrong argument or one that is not there.
TEST(Catalogue, FormatsKeepTheirDirectives) {
  for (const std::string &name : languages()) {
    for (const po_entry &entry : read_catalogue(po_folder + "/" + name + ".po")) {
      if (!entry.translated() || !is_format(entry)) continue;
      SCOPED_TRACE(name + ".po:" + std::to_string(entry.line));
      EXPECT_EQ(directives(entry.msgstr), directives(entry.msgid)) << entry.msgstr;
    }
  }
}

TEST(Catalogue, PrintedFormHasTheNameInPlaceOfEachDirective) {
  EXPECT_EQ(as_printed("Usage: %s NUMBER\n  or:  %s OPTION\n"),
            "Usage: halto NUMBER\n  or:  halto OPTION\n");
  EXPECT_EQ(as_printed("%2$s und %1$s"), "halto und halto");
  EXPECT_EQ(as_printed("100%% of %s."), "100% of halto.");
  EXPECT_EQ(as_printed("no directive"), "no directive");
}

// Blank lines before and after a text belong to the layout of the output, and every line, as
// printed, stays under 80 columns.
TEST(Catalogue, TranslationsKeepTheLayout) {
  for (const std::string &name : languages()) {
    for (const po_entry &entry : read_catalogue(po_folder + "/" + name + ".po")) {
      if (!entry.translated()) continue;
      SCOPED_TRACE(name + ".po:" + std::to_string(entry.line));
      EXPECT_EQ(leading_newlines(entry.msgstr), leading_newlines(entry.msgid));
      EXPECT_EQ(trailing_newlines(entry.msgstr), trailing_newlines(entry.msgid));
      int widest = widest_line(as_printed(entry.msgstr));
      EXPECT_GE(widest, 0) << "not printable UTF-8: " << entry.msgstr;
      EXPECT_LT(widest, 80) << as_printed(entry.msgstr);
    }
  }
}

// The English texts themselves, as printed, keep to the same width.
TEST(Catalogue, TemplateKeepsTheWidth) {
  for (const po_entry &entry : read_catalogue(po_folder + "/toolrack.pot")) {
    SCOPED_TRACE("toolrack.pot:" + std::to_string(entry.line));
    int widest = widest_line(as_printed(entry.msgid));
    EXPECT_GE(widest, 0) << entry.msgid;
    EXPECT_LT(widest, 80) << as_printed(entry.msgid);
  }
}

TEST(Catalogue, TranslationsKeepTheLiteralParts) {
  for (const std::string &name : languages()) {
    for (const po_entry &entry : read_catalogue(po_folder + "/" + name + ".po")) {
      if (!entry.translated()) continue;
      SCOPED_TRACE(name + ".po:" + std::to_string(entry.line));
      EXPECT_EQ(literal_parts(entry.msgstr), literal_parts(entry.msgid)) << entry.msgstr;
    }
  }
}

}  // namespace
