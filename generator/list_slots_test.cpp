#include "generator/list_slots.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vorlix {
namespace {

// Each slot holds its list's entry, and zeros after it to the slot's end, which a copy of the
// whole slot carries along.
template <std::size_t Width, int Rows, typename List>
void expectTheListsEntries(const SlotList<Width, Rows>& slots, const List& list) {
  for (int k = 1; k <= Rows; ++k) {
    const std::string_view text = slots.at(k);
    EXPECT_EQ(text, list.at(k)) << k;
    for (std::size_t at = text.size(); at < Width; ++at) EXPECT_EQ(text.data()[at], '\0') << k;
  }
}

TEST(ListSlotsTest, EachSlotIsItsListsEntryPaddedWithZeros) {
  expectTheListsEntries(surnameSlots, SurnameList);
  expectTheListsEntries(maleFirstNameSlots, MaleFirstNameList);
  expectTheListsEntries(femaleFirstNameSlots, FemaleFirstNameList);
  expectTheListsEntries(streetSlots, StreetList);
  for (int k = 1; k <= CityList.rows(); ++k)
    EXPECT_EQ(cityLineSlots.at(k), CityList.at(k).cityLine);
}

}  // namespace
}  // namespace vorlix
