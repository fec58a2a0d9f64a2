#include "record/record_box.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "generator/alias_draw.h"
#include "generator/us_tables.h"
#include "tests/expected_screens.h"

namespace vorlix {
namespace {

TEST(RecordBoxTest, EachRowCarriesItsContentAndTheBorderThatClosesIt) {
  const PersonalRecord record = e2e::exampleRecord();
  const std::pair<std::string, std::string> expected[] = {
      {"  ------=Your Personal Info.=------", ""},
      {" |                                 | ", ""},
      {" | Samuel Walker ", "|"},
      // The numbers in the console's format: a sign position, the digits and a blank.
      {" | 2417 Maple St.", "|"},
      {" | New York, NY 10001", "|"},
      {" | Phone: (212) 347 - 6082 ", "|"},
      {" | D.O.B.  7 / 15 / 72 ", "|"},
      {" | CC Number: 0044 1234 5678 9012", "| "},
      {" |", "|"},
      {"  ------=Your Personal Info.=------", ""},
  };
  const auto rows = recordBoxRows(record);
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t at = 0; at < rows.size(); ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(rows[at].content(), expected[at].first);
    EXPECT_EQ(rows[at].border(), expected[at].second);
  }
}

// A us record with values as long as the us tables hold: the longest city line, a 15-letter
// first name, a card and a phone line with its leading zero.
PersonalRecord longUsRecord() {
  return PersonalRecord{
      .id = 1,
      .sex = FirstNameList::male,
      .firstName = "Christophermich",
      .surname = "Vanderlindenxx",
      .houseNumber = 19999,
      .street = "Sunnyside Blvd",
      .cityLine = "Tripler Army Medical Center, HI 96859",
      .areaCode = "(808)",
      .exchange = 555,
      .lineNumber = 107,
      .birthMonth = 2,
      .birthDay = 29,
      .birthYear = 4,
      .cardNumber = {},
      .dataSet = DataSet::us,
      .birthCentury = 20,
      .lineNumberDigits = 4,
      .cardValue = 4000000000000003,
  };
}

TEST(RecordBoxTest, AUsRecordsBoxIsWidenedToItsLongestValues) {
  const std::pair<std::string, std::string> expected[] = {
      {"  ---------=Your Personal Info.=----------", ""},
      {" |                                        | ", ""},
      {" | Christophermich Vanderlindenxx ", "|"},
      {" | 19999 Sunnyside Blvd", "|"},
      {" | Tripler Army Medical Center, HI 96859", "|"},
      {" | Phone: (808) 555-0107", "|"},
      {" | D.O.B.  2 / 29 / 2004 ", "|"},
      {" | CC Number: 4000 0000 0000 0003", "| "},
      {" |", "|"},
      {"  ---------=Your Personal Info.=----------", ""},
  };
  EXPECT_EQ(record_box::us::borderColumn, 43);
  const auto rows = usRecordBoxRows(longUsRecord());
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t at = 0; at < rows.size(); ++at) {
    SCOPED_TRACE(at);
    EXPECT_EQ(rows[at].content(), expected[at].first);
    EXPECT_EQ(rows[at].border(), expected[at].second);
    if (!rows[at].border().empty()) {
      EXPECT_LT(rows[at].content().size(), static_cast<std::size_t>(record_box::us::borderColumn));
    }
  }
}

// The us tables' longest texts, and the widest numbers, all in one record: each row still ends
// before the border, with a blank at least between.
TEST(RecordBoxTest, TheUsBoxHoldsTheLongestValuesOfItsTables) {
  using namespace us_tables;
  // The longest value of text column `Column`.
  const auto longestOf = []<typename Column>(Column) {
    std::string_view longest;
    for (std::uint32_t row = 0; row < Column::Table::rows; ++row) {
      const std::string_view value = textAt<Column>(row);
      if (value.size() > longest.size()) longest = value;
    }
    return longest;
  };
  PersonalRecord record = longUsRecord();
  record.firstName = longestOf(MaleFirstNames::Name{});
  record.surname = longestOf(Surnames::Name{});
  record.street = longestOf(Streets::Street{});
  record.cityLine = longestOf(Places::CityLine{});
  record.birthMonth = 12;
  record.birthDay = 31;
  for (const UsBoxRow& row : usRecordBoxRows(record)) {
    if (row.border().empty()) continue;
    EXPECT_LE(row.content().size() + 2, static_cast<std::size_t>(record_box::us::borderColumn))
        << row.content();
  }
}

}  // namespace
}  // namespace vorlix
