// The number formats of a definition: read as flags, width and precision, written without the C
// library's conversions and without the user's locale.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "nc/NumberFormat.h"

namespace vorlan {
namespace {

// Each case is the text printf would give for the same flags, width and precision. For example,
// "08.3" with -1.5 pads to eight characters with zeros after the sign, giving "-001.500". "1" with
// no precision falls back to six decimals. Rounding happens at the precision, so 12.6 at precision
// 0 gives "13".
TEST(NumberFormat, RealsAreWrittenAsTheirPrintfConversionWould) {
  struct TCase {
    const char* format;
    double value;
    const char* text;
  };
  const TCase cases[] = {
      {"1.3", 12.5, "12.500"},
      {"2.4", 12.5, "12.5000"},
      {"1.0", 12.4, "12"},
      {"1.0", 12.6, "13"},
      {"1.3", -3, "-3.000"},
      {"+1.3", 5, "+5.000"},
      {"+1.3", -5, "-5.000"},
      {"08.3", -1.5, "-001.500"},
      {"8.2", 1, "    1.00"},
      {"-8.2", 1, "1.00    "},
      {" 1.1", 2, " 2.0"},
      {"1", 0.5, "0.500000"},
      {".2", 0.125, "0.12"},
      {"1.3", 0.0005, "0.001"},
      {"1.3", 1e9, "1000000000.000"},
      // A value that rounds to zero keeps no minus sign.
      {"1.3", -0.0001, "0.000"},
      {"+1.3", -0.0001, "+0.000"},
  };
  for (const TCase& c : cases) {
    const auto format = ParseNumberFormat(c.format);
    ASSERT_TRUE(format) << c.format;
    EXPECT_EQ(FormatReal(*format, c.value), c.text) << c.format << " " << c.value;
  }
}

// For integers the precision is the least number of digits, so "1.2" with 3 gives "03". At
// precision 0 a zero writes no digit at all: ".0" gives "" and "1.0" pads that nothing to width 1
// with a blank.
TEST(NumberFormat, IntegersTakeThePrecisionAsTheLeastNumberOfDigits) {
  struct TCase {
    const char* format;
    long value;
    const char* text;
  };
  const TCase cases[] = {{"1.1", 5, "5"},  {"1.2", 3, "03"}, {"1.2", 123, "123"}, {"1.1", -3, "-3"}, {"3", 7, "  7"},
                         {"03", 7, "007"}, {".0", 0, ""},    {"1.0", 0, " "},     {"+1.1", 4, "+4"}};
  for (const TCase& c : cases) {
    const auto format = ParseNumberFormat(c.format);
    ASSERT_TRUE(format) << c.format;
    EXPECT_EQ(FormatInteger(*format, c.value), c.text) << c.format << " " << c.value;
  }
}

// The text may hold only optional flags, a width and an optional precision. The cases bound these:
// width 41 and precision 21 are refused while "40.20" passes. Conversion letters, '*', '%', a
// second point, a comma, a trailing blank and a lone flag are all refused.
TEST(NumberFormat, AnythingButFlagsWidthAndPrecisionIsRefused) {
  for (const char* text : {"", "1.3f", "%1.3", "1.3d", "*.3", "1.*", "1.3.4", "41.3", "1.21", "abc", "1,3", "1.3 ", "-",
                           "+", "#1.3", "1.3%n", "ls"})
    EXPECT_FALSE(ParseNumberFormat(text)) << '"' << text << '"';
  EXPECT_TRUE(ParseNumberFormat("40.20"));
  EXPECT_TRUE(ParseNumberFormat("0"));
}

// Zeros are cut only after a point, so "100" keeps its zeros.
TEST(NumberFormat, TrailingZerosGoButThePointStays) {
  EXPECT_EQ(DeleteTrailingZeros("2.000"), "2.");
  EXPECT_EQ(DeleteTrailingZeros("2.500"), "2.5");
  EXPECT_EQ(DeleteTrailingZeros("-0.050"), "-0.05");
  EXPECT_EQ(DeleteTrailingZeros("100"), "100");
}

// The locale name is copied first because the next setlocale call may overwrite the text it
// returned. It is restored before the check, so a failed expectation cannot leave the process in a
// locale whose decimal separator is a comma.
TEST(NumberFormat, TheUsersLocaleDoesNotChangeTheDecimalPoint) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  const std::string text = FormatReal(*ParseNumberFormat("1.3"), 1234.5);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, "1234.500");
}

}  // namespace
}  // namespace vorlan
