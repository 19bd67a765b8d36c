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
