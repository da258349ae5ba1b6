// Numbers typed into boxes: plain decimals with "." whatever the desktop's locale.

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

#include "platform/NumberText.h"

namespace vorlan {
namespace {

TEST(NumberText, PlainDecimalsOnly) {
  struct TCase {
    const char* text;
    std::optional<double> value;
  };
  const TCase cases[] = {
      {"1.5", 1.5},  {" -2 ", -2}, {"+3", 3},    {".5", 0.5}, {"1e3", 1000}, {"", {}},
      {"  ", {}},    {"1,5", {}},  {"0x10", {}}, {"inf", {}}, {"nan", {}},   {"1e999", {}},
      {"1.5.2", {}}, {"+-1", {}},  {"-", {}},    {".", {}},   {"12abc", {}}, {"1 2", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseNumberText(c.text), c.value) << "\"" << c.text << "\"";
}

TEST(NumberText, TheDesktopLocaleDoesNotChangeTheDecimalPoint) {
  // A locale with a decimal comma, if the machine has one; the point must still be the point.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no locale with a decimal comma here";
  EXPECT_EQ(ParseNumberText("2.25"), 2.25);
  EXPECT_EQ(ParseNumberText("2,25"), std::nullopt);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace vorlan
