#pragma once

// The texts of the lookup lists again, each in a slot of a fixed width padded with zeros, made
// when the program is built. A record's texts are views into these slots, as they are into the
// rows of the us tables, so that whatever writes a record's texts may copy a slot's width
// whole, one move of a size the compiler knows, and then go on by the text's own length.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "generator/lookup_lists.h"

namespace vorlix {

/// `Rows` texts, each in a slot of `Width` bytes, read by position counted from 1.
template <std::size_t Width, int Rows>
class SlotList {
 public:
  /// The texts that `text(k)` gives for k from 1 to Rows, none longer than Width.
  template <typename Text>
  constexpr explicit SlotList(Text text) {
    for (int k = 1; k <= Rows; ++k) {
      const std::string_view entry = text(k);
      if (entry.size() > Width) throw "a text longer than its slot";
      auto& slot = slots_[static_cast<std::size_t>(k - 1)];
      for (std::size_t at = 0; at < entry.size(); ++at) slot[at] = entry[at];
      sizes_[static_cast<std::size_t>(k - 1)] = static_cast<std::uint8_t>(entry.size());
    }
  }

  /// Text `k`, counted from 1, as a view whose data() has Width bytes readable.
  constexpr std::string_view at(int k) const {
    const auto at = static_cast<std::size_t>(k - 1);
    return {slots_[at].data(), sizes_[at]};
  }

 private:
  std::array<std::array<char, Width>, Rows> slots_{};
  std::array<std::uint8_t, Rows> sizes_{};
};

/// The width of the slots of names, and of the city lines, as wide as the us tables' own.
inline constexpr std::size_t nameSlotWidth = 16;
inline constexpr std::size_t cityLineSlotWidth = 40;
/// A street may be longer than a name.
inline constexpr std::size_t streetSlotWidth = 32;

inline constexpr SlotList<nameSlotWidth, SurnameList.rows()> surnameSlots{
    [](int k) { return SurnameList.at(k); }};
inline constexpr SlotList<nameSlotWidth, MaleFirstNameList.rows()> maleFirstNameSlots{
    [](int k) { return MaleFirstNameList.at(k); }};
inline constexpr SlotList<nameSlotWidth, FemaleFirstNameList.rows()> femaleFirstNameSlots{
    [](int k) { return FemaleFirstNameList.at(k); }};
inline constexpr SlotList<streetSlotWidth, StreetList.rows()> streetSlots{
    [](int k) { return StreetList.at(k); }};
inline constexpr SlotList<cityLineSlotWidth, CityList.rows()> cityLineSlots{
    [](int k) { return CityList.at(k).cityLine; }};

}  // namespace vorlix
