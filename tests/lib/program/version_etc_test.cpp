// halto tests - the version banner and the bug-reporting lines.
#include "version_etc.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "capture.h"
#include "expected_texts.h"

namespace {

// Holds no closing null, so it fits only the call that takes a count; the list forms would read
// past its end.
const char *const names[] = {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N10", "N11"};

// The caller's line brings its own newline, and the authors line is left for each test to append.
std::string banner_head(const std::string &name_line) {
  return name_line + copyright_and_licence() + "\n";
}

// Everything a call writes on its stream.
template <typename Write>
std::string written(Write write) {
  char *buffer = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&buffer, &size);
  if (stream == nullptr) abort();
  write(stream);
  // The memory stream guarantees buffer and size only after a flush or close, so the copy below
  // must wait for this.
  fclose(stream);
  // Built from the size, so a stray NUL in the output would show up in the comparison instead of
  // cutting the text short.
  std::string text(buffer, size);
  free(buffer);
  return text;
}

std::string arn(const char *command_name, size_t n_authors) {
  return written([&](FILE *stream) {
    version_etc_arn(stream, command_name, "Pkg", "3.1", names, n_authors);
  });
}

// Turns a plain argument list into the va_list that version_etc_va takes. The arguments must end
// in a null pointer, the mark at which reading stops.
void va_adapter(FILE *stream, ...) {
  va_list authors;
  va_start(authors, stream);
  version_etc_va(stream, "prog", "Pkg", "3.1", authors);
  va_end(authors);
}

TEST(VersionEtc, TheAuthorsLineFollowsTheNumberOfNames) {
  // Indexed by the number of names; slot 0 is a filler, as zero names abort. Lines break after the
  // third and seventh names: four names give "N3,\nand N4", eight give "N7,\nand N8".
  const char *const lines[] = {
      nullptr,
      "Written by N1.\n",
      "Written by N1 and N2.\n",
      "Written by N1, N2, and N3.\n",
      "Written by N1, N2, N3,\nand N4.\n",
      "Written by N1, N2, N3,\nN4, and N5.\n",
      "Written by N1, N2, N3,\nN4, N5, and N6.\n",
      "Written by N1, N2, N3,\nN4, N5, N6, and N7.\n",
      "Written by N1, N2, N3,\nN4, N5, N6, N7,\nand N8.\n",
      "Written by N1, N2, N3,\nN4, N5, N6, N7,\nN8, and N9.\n",
      "Written by N1, N2, N3,\nN4, N5, N6, N7,\nN8, N9, and others.\n",
      "Written by N1, N2, N3,\nN4, N5, N6, N7,\nN8, N9, and others.\n",
  };
  // Ten and eleven expect the same text: from ten on, nine names are printed and "others" stands
  // for the rest.
  for (size_t n = 1; n <= 11; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(arn("prog", n), banner_head("prog (Pkg) 3.1\n") + lines[n]);
  }
}

TEST(VersionEtc, ANullCommandNameLeavesPackageAndVersion) {
  EXPECT_EQ(arn(nullptr, 1), banner_head("Pkg 3.1\n") + "Written by N1.\n");
}

// Each statement runs in a child process, so the abort does not end the test run. Zero authors is
// given three ways: a count of 0, a null first argument and an array that starts with null.
TEST(VersionEtcDeathTest, NoAuthorsAborts) {
  EXPECT_EXIT(arn("prog", 0), testing::KilledBySignal(SIGABRT), "");
  // The cast matters: a bare 0 would pass through the ellipsis as an int, not as a pointer.
  EXPECT_EXIT(written([](FILE *stream) { va_adapter(stream, static_cast<const char *>(nullptr)); }),
              testing::KilledBySignal(SIGABRT), "");
  const char *const none[] = {nullptr};
  EXPECT_EXIT(written([&](FILE *stream) { version_etc_ar(stream, "prog", "Pkg", "3.1", none); }),
              testing::KilledBySignal(SIGABRT), "");
}

TEST(VersionEtc, TheListFrontsStopAtANullOrAtTenNames) {
  const std::string head = banner_head("prog (Pkg) 3.1\n");
  EXPECT_EQ(written([](FILE *stream) {
              va_adapter(stream, "A", "B", "C", "D", "E", "F", "G", "H", "I",
                         static_cast<const char *>(nullptr));
            }),
            head + "Written by A, B, C,\nD, E, F, G,\nH, and I.\n");
  EXPECT_EQ(written([](FILE *stream) {
              va_adapter(stream, "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                         static_cast<const char *>(nullptr));
            }),
            head + "Written by A, B, C,\nD, E, F, G,\nH, I, and others.\n");
  EXPECT_EQ(written([](FILE *stream) {
              va_adapter(stream, "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
                         static_cast<const char *>(nullptr));
            }),
            head + "Written by A, B, C,\nD, E, F, G,\nH, I, and others.\n");
  // The null after "A" ends the list, so "B" must not appear.
  EXPECT_EQ(written([](FILE *stream) {
              va_adapter(stream, "A", static_cast<const char *>(nullptr), "B",
                         static_cast<const char *>(nullptr));
            }),
            head + "Written by A.\n");
  EXPECT_EQ(written([](FILE *stream) {
              version_etc(stream, "prog", "Pkg", "3.1", "A", "B", static_cast<const char *>(nullptr));
            }),
            head + "Written by A and B.\n");
  // "D" lies behind the null; reading on would give the four-name line instead.
  const char *const three[] = {"A", "B", "C", nullptr, "D"};
  EXPECT_EQ(written([&](FILE *stream) { version_etc_ar(stream, "prog", "Pkg", "3.1", three); }),
            head + "Written by A, B, and C.\n");
}

TEST(VersionEtc, NamesArePrintedAsTheyAre) {
  // Percent signs would be taken as conversions if a name, package or version were ever used as
  // the format string.
  const char *const odd[] = {"100% Ann", "%s"};
  EXPECT_EQ(written([&](FILE *stream) {
              version_etc_arn(stream, "p%d", "P%s", "1%", odd, 2);
            }),
            banner_head("p%d (P%s) 1%\n") + "Written by 100% Ann and %s.\n");
}

TEST(VersionEtc, BugReportingAddress) {
  EXPECT_EQ(captured(stdout, emit_bug_reporting_address),
            "\nReport bugs to: bugs@toolrack.orvane.example\n"
            "Orvane toolrack home page: <https://toolrack.orvane.example/>\n"
            "General help using Orvane software: <https://orvane.example/help/>\n");
}

}  // namespace
