/*
 * Checks that ParseFileFilter reads alternating name and pattern entries and splits patterns on
 * ';' with spaces trimmed. A trailing name without patterns gets the pattern "*", and an empty
 * string gives no filters.
 */
#include "platform/UserServices.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {

TEST(UserServices, SplitsFileFiltersIntoNamesAndPatterns) {
  const auto filters = ParseFileFilter("Drawings (*.dxf;*.svg)|*.dxf; *.svg|All files (*.*)|*.*|Odd");
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].Name, "Drawings (*.dxf;*.svg)");
  EXPECT_EQ(filters[0].Patterns, (std::vector<std::string>{"*.dxf", "*.svg"}));
  EXPECT_EQ(filters[1].Patterns, (std::vector<std::string>{"*.*"}));
  EXPECT_EQ(filters[2].Name, "Odd");
  EXPECT_EQ(filters[2].Patterns, (std::vector<std::string>{"*"}));
  EXPECT_TRUE(ParseFileFilter("").empty());
}

}  // namespace
}  // namespace vorlan
