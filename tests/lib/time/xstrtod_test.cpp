// halto tests - xstrtod: the answer, the stored value and end, and errno.
#include "xstrtod.h"

#include <errno.h>
#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "c_strtod.h"

namespace {

struct outcome {
  bool ok;
  double value;
  const char *end;
};

// With `want_end` false, xstrtod gets a null end pointer and `end` stays null. The starting value
// -12345 is one that no row expects, so a result that was not stored shows up.
outcome convert(const char *text, bool want_end) {
  outcome o = {false, -12345, nullptr};
  o.ok = xstrtod(text, want_end ? &o.end : nullptr, &o.value, c_strtod);
  return o;
}

// EXPECT_EQ alone would not do: NaN differs from itself, and -0.0 equals 0.0. NaN is therefore
// tested by its kind, and the sign of a zero separately.
void expect_same_double(double actual, double expected) {
  if (isnan(expected)) {
    EXPECT_TRUE(isnan(actual)) << actual;
  } else {
    EXPECT_EQ(actual, expected);
  }
  if (expected == 0) {
    EXPECT_EQ(signbit(actual), signbit(expected)) << "the sign of zero";
  }
}

TEST(Xstrtod, JudgesTheConversion) {
  struct row {
    const char *text;
    bool ok_with_end;     // the caller sees the rest
    bool ok_without_end;  // nothing may be left over
    double value;
    size_t end;  // offset of the first byte not used
  };
  // The two answers differ where a number is followed by other text: "12abc" is accepted with end
  // offset 2, but refused when the caller cannot see the rest. Leading white space is skipped
  // while trailing space counts as rest, so "  7" passes both ways and "7 " only one. Text without
  // a number is refused both ways with value 0 and offset 0, even after a sign or a blank.
  const row rows[] = {
      {"7", true, true, 7, 1},
      {"12abc", true, false, 12, 2},
      {"", false, false, 0, 0},
      {"-", false, false, 0, 0},
      {"+", false, false, 0, 0},
      {"abc", false, false, 0, 0},
      {" ", false, false, 0, 0},
      {"1e999", false, false, HUGE_VAL, 5},
      {"-1e999", false, false, -HUGE_VAL, 6},
      {"1e999x", false, false, HUGE_VAL, 5},
      {"1e-999", true, true, 0, 6},  // underflow to zero
      {"-1e-999", true, true, -0.0, 7},
      {"1e-310", false, false, 1e-310, 6},  // nonzero subnormal with ERANGE
      {"2.2250738585072014e-308", true, true, 2.2250738585072014e-308, 23},  // smallest normal
      {"nan", true, true, NAN, 3},
      {"-nan", true, true, NAN, 4},
      {"nan(abc_1)", true, true, NAN, 10},
      {"inf", true, true, HUGE_VAL, 3},
      {"-Infinity", true, true, -HUGE_VAL, 9},
      {"  7", true, true, 7, 3},
      {"\t\n\v\f\r 7", true, true, 7, 7},
      {"7 ", true, false, 7, 1},
      {"1,5", true, false, 1, 1},
      {"0x1p-2", true, true, 0.25, 6},
      {"0x", true, false, 0, 1},
      {"-0", true, true, -0.0, 2},
      {"1e", true, false, 1, 1},
      {"1e3m", true, false, 1000, 3},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << '"' << r.text << '"');
    outcome with_end = convert(r.text, true);
    EXPECT_EQ(with_end.ok, r.ok_with_end);
    // The value is checked for refused texts too: "1e999" must still store HUGE_VAL, and "abc"
    // must store 0.
    expect_same_double(with_end.value, r.value);
    // The end is likewise stored on failure, at offset 5 for "1e999x".
    EXPECT_EQ(with_end.end, r.text + r.end);
    outcome without_end = convert(r.text, false);
    EXPECT_EQ(without_end.ok, r.ok_without_end);
    expect_same_double(without_end.value, r.value);
  }
}

// Converters with a chosen result and errno, for the range-error rule with every kind of value.
double converter_result;
int converter_errno;
// Set anew by each call of scripted_converter, so it describes the latest call only.
bool converter_got_end;

// Claims to have used the whole text, so leftover bytes never decide the answer, only the result
// and errno do. errno has to be set in here, because xstrtod clears it before it calls the
// converter.
double scripted_converter(const char *text, char **end) {
  converter_got_end = end != nullptr;
  if (end != nullptr) *end = const_cast<char *>(text) + strlen(text);
  errno = converter_errno;
  return converter_result;
}

TEST(Xstrtod, ARangeErrorFailsUnlessTheResultIsZero) {
  struct row {
    double result;
    int error;
    bool ok;
  };
  // An infinity passes when errno is 0 and fails with ERANGE, which is what separates "inf" from
  // "1e999" in the table above.
  const row rows[] = {
      {0, ERANGE, true},
      {-0.0, ERANGE, true},
      {1e-310, ERANGE, false},
      {-HUGE_VAL, ERANGE, false},
      {NAN, ERANGE, false},  // NaN is not zero
      {HUGE_VAL, 0, true},
      {5, EINVAL, true},  // only ERANGE counts
  };
  for (const row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.result << " errno " << r.error);
    converter_result = r.result;
    converter_errno = r.error;
    double value = 0;
    const char *end = nullptr;
    EXPECT_EQ(xstrtod("x", &end, &value, scripted_converter), r.ok);
    EXPECT_EQ(xstrtod("x", nullptr, &value, scripted_converter), r.ok);
    expect_same_double(value, r.result);
  }
}

TEST(Xstrtod, TheConverterAlwaysGetsAnEndPointer) {
  converter_result = 1;
  converter_errno = 0;
  // Reset first, so that a true value can only come from the call below. The converter's end is
  // what tells xstrtod whether text is left over, which matters most when the caller passes null.
  converter_got_end = false;
  double value;
  EXPECT_TRUE(xstrtod("x", nullptr, &value, scripted_converter));
  EXPECT_TRUE(converter_got_end);
}

TEST(Xstrtod, ErrnoIsClearedBeforeTheConversion) {
  double value;
  const char *end;
  // A successful conversion does not reset errno by itself, so the 0 expected afterwards shows
  // that xstrtod cleared this value.
  errno = EINVAL;
  EXPECT_TRUE(xstrtod("7", &end, &value, c_strtod));
  EXPECT_EQ(errno, 0);
  errno = ERANGE;  // left over from earlier: must not fail a good conversion
  EXPECT_TRUE(xstrtod("2.5", nullptr, &value, c_strtod));
  EXPECT_EQ(value, 2.5);
}

}  // namespace
