#pragma once

// The record box as plain rows, for every target it is drawn on: the record screen and the
// plain text of a batch. Each row carries its content, written from column 1, and the border
// that closes it at the border column, so a target writes a row whole and moves on.
//
// The classic box is the interactive program's, 36 columns to its right border. The us set's
// values are longer (a city line of up to 37 characters, a card of 19), so its box is as wide
// as its longest values make it, worked out when the program is built from the facts of the
// us tables, its heading and frame rows widened to match.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/number_format.h"
#include "generator/card_number.h"
#include "generator/personal_record.h"
#include "generator/us_tables.h"

namespace vorlix {

namespace record_box {

// The box's title, centred in its heading row between runs of dashes.
inline constexpr std::string_view title = "=Your Personal Info.=";

/// The heading row of a box whose right border stands at column `Border`: two blanks, then
/// dashes with the title in their middle (one more dash after it than before when they cannot
/// be even) up to the column before the border.
template <int Border>
constexpr std::array<char, Border - 1> headingOf() {
  std::array<char, Border - 1> row{};
  const std::size_t inner = Border - 3;
  const std::size_t before = (inner - title.size()) / 2;
  std::fill(row.begin(), row.end(), '-');
  row[0] = row[1] = ' ';
  std::copy(title.begin(), title.end(), row.begin() + 2 + before);
  return row;
}

/// The frame row of that box: its two bars, at column 2 and at the border, with a blank after
/// the second.
template <int Border>
constexpr std::array<char, Border + 1> frameOf() {
  std::array<char, Border + 1> row{};
  std::fill(row.begin(), row.end(), ' ');
  row[1] = '|';
  row[Border - 1] = '|';
  return row;
}

inline constexpr std::string_view headingRow = "  ------=Your Personal Info.=------";
inline constexpr std::string_view frameRow = " |                                 | ";
// The content rows are ragged; their right border is placed in this column.
inline constexpr int borderColumn = 36;
// The rows of the box, from the first heading to the last.
inline constexpr std::size_t rowCount = 10;

static_assert(std::string_view(headingOf<borderColumn>().data(), headingRow.size()) == headingRow &&
                  std::string_view(frameOf<borderColumn>().data(), frameRow.size()) == frameRow,
              "the classic box is the one its layout makes");

/// The us set's box.
namespace us {

// The console's numeric format takes a blank before and after the digits.
constexpr std::size_t numberWidth(long largest) {
  std::size_t digits = 1;
  for (; largest >= 10; largest /= 10) ++digits;
  return digits + 2;
}

using namespace us_tables;

// The longest content of each row, as usRecordBoxRows writes it.
inline constexpr std::size_t longestContent = std::max({
    // " | First Last "
    3 + std::max(MaleFirstNames::Name::longest, FemaleFirstNames::Name::longest) + 1 +
        Surnames::Name::longest + 1,
    // " | 1234 Oak Ave"
    2 + numberWidth(HouseNumbers::Number::highest) + Streets::Street::longest,
    // " | Seattle, WA 98109"
    3 + Places::CityLine::longest,
    // " | Phone: (206) 555-0123"
    std::string_view(" | Phone: ").size() + Places::AreaCode::longest +
        std::string_view(" 555-0123").size(),
    // " | D.O.B.  7 / 15 / 1972 "
    std::string_view(" | D.O.B. ").size() + numberWidth(BirthDates::Month::highest) + 1 +
        numberWidth(BirthDates::Day::highest) + 1 + numberWidth(BirthDates::Year::highest),
    // " | CC Number: 4123 4567 8901 2345"
    std::string_view(" | CC Number: ").size() + cardNumberTextSize,
});

/// Two blanks between the longest content and the border, as in the classic box.
inline constexpr int borderColumn = static_cast<int>(longestContent) + 3;
static_assert(borderColumn + 1 <= 80, "the us box fits in 80 columns");

inline constexpr auto headingText = headingOf<borderColumn>();
inline constexpr auto frameText = frameOf<borderColumn>();
inline constexpr std::string_view headingRow(headingText.data(), headingText.size());
inline constexpr std::string_view frameRow(frameText.data(), frameText.size());

}  // namespace us

}  // namespace record_box

/// One row of a record box whose content has room for `Capacity` bytes and whose right border
/// stands at column `BorderColumn`.
template <std::size_t Capacity, int BorderColumn>
class BasicBoxRow {
 public:
  /// Room for the content: it must end before the border column.
  static constexpr std::size_t capacity = Capacity;
  static_assert(Capacity >= BorderColumn - 1);

  /// The text from column 1.
  std::string_view content() const { return {bytes_.data(), size_}; }
  /// What stands at the border column after the content; empty for a row written whole.
  std::string_view border() const { return border_; }

  BasicBoxRow& text(std::string_view part) {
    assert(part.size() <= capacity - size_);
    std::memcpy(bytes_.data() + size_, part.data(), part.size());
    size_ += part.size();
    return *this;
  }
  /// A number in the console's numeric output format: " 42 ".
  BasicBoxRow& integer(std::int16_t value) {
    static_assert(capacity >= integerTextCapacity);
    assert(integerTextCapacity <= capacity - size_);
    size_ += writeInteger(bytes_.data() + size_, value);
    return *this;
  }
  /// A number's decimal digits alone, with zeros in front to `width` of them: "0123".
  /// Precondition: 0 <= value < 10^9.
  BasicBoxRow& digits(int value, int width) {
    char reversed[10];
    int count = 0;
    do {
      reversed[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    while (count < width) reversed[count++] = '0';
    assert(static_cast<std::size_t>(count) <= capacity - size_);
    while (count > 0) bytes_[size_++] = reversed[--count];
    return *this;
  }
  /// A card number of the us set in its groups of four.
  BasicBoxRow& card(std::uint64_t number) {
    assert(cardNumberTextSize <= capacity - size_);
    putCardNumber(bytes_.data() + size_, number);
    size_ += cardNumberTextSize;
    return *this;
  }
  BasicBoxRow& closedBy(std::string_view border) {
    assert(size_ < static_cast<std::size_t>(BorderColumn));
    border_ = border;
    return *this;
  }

 private:
  // Only the first size_ bytes are ever read.
  std::array<char, capacity> bytes_;
  std::size_t size_ = 0;
  std::string_view border_;
};

/// A row of the classic box: the content ends before the border column, which the lists'
/// longest entries and the widest numbers leave it well short of.
using BoxRow = BasicBoxRow<40, record_box::borderColumn>;
/// A row of the us box.
using UsBoxRow = BasicBoxRow<record_box::us::longestContent + 4, record_box::us::borderColumn>;

/// The rows of `record`'s box: the heading, the frame row, seven content rows, each closed by
/// its border, and the heading again. For a classic record.
std::array<BoxRow, record_box::rowCount> recordBoxRows(const PersonalRecord& record);

/// The rows of a us record's box, as recordBoxRows gives a classic one's, with the us box's
/// heading and frame; the phone in plain digits ("(206) 555-0123"), the year of birth whole
/// and the card in groups of four.
std::array<UsBoxRow, record_box::rowCount> usRecordBoxRows(const PersonalRecord& record);

}  // namespace vorlix
