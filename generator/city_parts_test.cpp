/*
 * Checks the city lines split at build time against the lines they came from, by rule for every
 * row and then by a few rows written out.
 */
#include "generator/city_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlix {
namespace {

TEST(CityPartsTest, EveryRowSplitsIntoCityStateAndZipThatMakeItsLineAgain) {
  for (int row = 1; row <= CityList.rows(); ++row) {
    SCOPED_TRACE(row);
    const std::string_view line = CityList.at(row).cityLine;
    const CityParts& parts = cityPartsOf(row);
    // Putting back the separators that the split drops must give the whole line, so no character
    // is lost or lands in the wrong part.
    EXPECT_EQ(
        std::string(parts.city) + ", " + std::string(parts.state) + " " + std::string(parts.zip),
        line);
    EXPECT_FALSE(parts.city.empty());
    EXPECT_EQ(parts.city.find(','), std::string_view::npos);
    ASSERT_EQ(parts.state.size(), 2u);
    for (const char c : parts.state) EXPECT_TRUE(c >= 'A' && c <= 'Z') << parts.state;
    ASSERT_EQ(parts.zip.size(), 5u);
    for (const char c : parts.zip) EXPECT_TRUE(c >= '0' && c <= '9') << parts.zip;
  }
}

TEST(CityPartsTest, NamesWithBlanksAndZipsWithLeadingZerosStayWhole) {
  EXPECT_EQ(cityPartsOf(2), (CityParts{"Missoula", "MT", "59807"}));
  EXPECT_EQ(cityPartsOf(12), (CityParts{"Sun City West", "AZ", "85375"}));
  EXPECT_EQ(cityPartsOf(19), (CityParts{"St. Cloud", "MN", "56372"}));
  // The ZIP code is kept as text: as a number, 01581 would lose its zero.
  EXPECT_EQ(cityPartsOf(40), (CityParts{"Boston", "MA", "01581"}));
  EXPECT_EQ(cityPartsOf(49), (CityParts{"Stowe", "VT", "05672"}));
}

}  // namespace
}  // namespace vorlix
