// halto tests - c_strtod: the C locale's number syntax whatever the process's locale.
#include "c_strtod.h"

#include <errno.h>
#include <locale.h>
#include <math.h>
#include <stdlib.h>

#include <gtest/gtest.h>

namespace {

struct row {
  const char *text;
  double value;
  size_t end;
};

// In the C locale and in locales whose decimal point is a comma, the same results.
const row rows[] = {
    {"1.5", 1.5, 3},
    {"1,5", 1, 1},
    {"1.234,5", 1.234, 5},
    {"1 000", 1, 1},
    {"  \t-2.5e1x", -25, 9},
    {"+.5", 0.5, 3},
    {"0x10", 16, 4},
    {"0X1.8P1", 3, 7},
    {"0x1d", 29, 4},
    {"0x", 0, 1},
    {"INF", HUGE_VAL, 3},
    {"infinity", HUGE_VAL, 8},
    {"infs", HUGE_VAL, 3},
    {"-iNfInItY", -HUGE_VAL, 9},
    {"nan(x_9)", NAN, 8},
    {"nan(", NAN, 3},
    {"", 0, 0},
    {".", 0, 0},
    {"e5", 0, 0},
};

void expect_value(double actual, double expected) {
  if (isnan(expected)) {
    EXPECT_TRUE(isnan(actual)) << actual;
  } else {
    EXPECT_EQ(actual, expected);
  }
}

class CStrtod : public testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    setenv("LOCPATH", HALTO_TEST_LOCALES, 1);
    ASSERT_NE(setlocale(LC_ALL, GetParam()), nullptr) << GetParam();
  }
  void TearDown() override { setlocale(LC_ALL, "C"); }
};

TEST_P(CStrtod, ReadsTheCLocaleSyntax) {
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << '"' << r.text << '"');
    char *end = nullptr;
    expect_value(c_strtod(r.text, &end), r.value);
    EXPECT_EQ(end, r.text + r.end);
    expect_value(c_strtod(r.text, nullptr), r.value);
  }
}

TEST_P(CStrtod, ReportsRangeErrors) {
  errno = 0;
  EXPECT_EQ(c_strtod("1e400", nullptr), HUGE_VAL);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(c_strtod("1e-400", nullptr), 0);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(c_strtod("12", nullptr), 12);
  EXPECT_EQ(errno, 0);
}

// A nonzero result's range error is decided from the text, whatever the C library said: set
// for an overflow and for an inexact number too small for a normal double, and otherwise the
// errno of before the call is kept, a range error of the C library's included.
TEST_P(CStrtod, RangeErrorsDecidedFromTheText) {
  const struct {
    const char *text;
    bool range_error;
  } range_rows[] = {
      {"0x1p1024", true},
      {"0x1.fffffffffffff7p1023", false},
      {"0x1.8p-1074", true},
      {"0x0.fffffffffffff4p-1022", true},    // more bits than a double, some below 2^-1074
      {"0x0.fffffffffffff0p-1022", false},
      {"0x0.fffffffffffffcp-1022", false},   // rounded to 53 bits, 2^-1022
      {"2.2250738585072013e-308", false},    // likewise
      {"2.2250738585072012e-308", true},
      {"-4.9e-324", true},
      {"-0x1p-1074", false},
      {"nan", false},
      {"-inf", false},
  };
  for (const auto &r : range_rows) {
    SCOPED_TRACE(r.text);
    errno = EDOM;
    c_strtod(r.text, nullptr);
    EXPECT_EQ(errno, r.range_error ? ERANGE : EDOM);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, CStrtod,
                         testing::Values("C", "de_DE.UTF-8", "fr_FR.UTF-8"),
                         [](const testing::TestParamInfo<const char *> &locale) {
                           std::string name = locale.param;
                           for (char &c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The comma locales really read numbers differently: the checks above would not notice a
// converter that followed the process's locale otherwise.
TEST(CStrtodLocale, TheProcessLocaleReadsACommaNumberDifferently) {
  setenv("LOCPATH", HALTO_TEST_LOCALES, 1);
  ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  EXPECT_EQ(strtod("1,5", nullptr), 1.5);
  EXPECT_EQ(c_strtod("1,5", nullptr), 1);
  setlocale(LC_ALL, "C");
}

}  // namespace
