#include "generator/record_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "generator/list_texts.h"
#include "generator/lookup_lists.h"

namespace vorlix {
namespace {

// A test clock that moves on by one hundredth of a second at every read.
RecordGenerator::Clock successiveHundredths() {
  return
      [hundredths = 0]() mutable { return static_cast<float>(hundredths++ % 8'640'000) / 100.0f; };
}

// The 0.1% critical value of chi-square with `freedom` degrees of freedom, by the
// Wilson-Hilferty approximation (within 1% for the 48 to 99 degrees used here).
// The statistic is fixed by the fixed clock sequence, so a pass is deterministic;
// a position never drawn or drawn twice as often adds hundreds to it.
double chiSquareCritical(int freedom) {
  const double k = freedom;
  const double z = 3.090;  // The standard normal's 99.9% quantile.
  return k * std::pow(1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k)), 3.0);
}

// Many records from two generators built alike: one drawing male records, the
// other female ones, under the same clock sequence.
class DrawnRecordsTest : public testing::Test {
 protected:
  static constexpr int recordCount = 100'000;

  static void SetUpTestSuite() {
    RecordGenerator maleGenerator(successiveHundredths());
    RecordGenerator femaleGenerator(successiveHundredths());
    male_ = new std::vector<PersonalRecord>();
    female_ = new std::vector<PersonalRecord>();
    for (int i = 0; i < recordCount; ++i) {
      male_->push_back(maleGenerator.drawRecord(FirstNameList::male));
      female_->push_back(femaleGenerator.drawRecord(FirstNameList::female));
    }
  }

  static void TearDownTestSuite() {
    delete male_;
    delete female_;
  }

  static const std::vector<PersonalRecord>& male() { return *male_; }
  static const std::vector<PersonalRecord>& female() { return *female_; }

 private:
  static inline std::vector<PersonalRecord>* male_ = nullptr;
  static inline std::vector<PersonalRecord>* female_ = nullptr;
};

TEST_F(DrawnRecordsTest, NumbersReachBothEndsOfTheirRangesAndNoFurther) {
  struct Case {
    const char* name;
    std::int16_t PersonalRecord::*field;
    int low;
    int high;
  };
  const Case cases[] = {
      {"houseNumber", &PersonalRecord::houseNumber, 100, 3099},
      {"exchange", &PersonalRecord::exchange, 99, 999},
      {"lineNumber", &PersonalRecord::lineNumber, 999, 9999},
      {"birthDay", &PersonalRecord::birthDay, 1, 28},  // Never 29, 30 or 31.
      {"birthMonth", &PersonalRecord::birthMonth, 1, 12},
      {"birthYear", &PersonalRecord::birthYear, 60, 84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [low, high] = std::ranges::minmax_element(male(), {}, c.field);
    EXPECT_EQ((*low).*c.field, c.low);
    EXPECT_EQ((*high).*c.field, c.high);
  }
}

struct TextFieldCase {
  const char* name;
  std::string_view PersonalRecord::*field;
  Texts entries;  // The list in order; a repeated text is drawn that much more often.
  bool female;    // Taken from the female records rather than the male ones.
};

std::vector<TextFieldCase> textFieldCases() {
  return {
      {"firstName male", &PersonalRecord::firstName, textsOf(MaleFirstNameList), false},
      {"firstName female", &PersonalRecord::firstName, textsOf(FemaleFirstNameList), true},
      {"surname", &PersonalRecord::surname, textsOf(SurnameList), false},
      {"street", &PersonalRecord::street, textsOf(StreetList), false},
      {"cityLine", &PersonalRecord::cityLine, cityTexts(&CityRow::cityLine), false},
      {"cardNumber", &PersonalRecord::cardNumber, textsOf(CardNumberList), false},
  };
}

TEST_F(DrawnRecordsTest, EveryListPositionIsDrawnEquallyOften) {
  for (const TextFieldCase& c : textFieldCases()) {
    SCOPED_TRACE(c.name);
    std::map<std::string_view, int> drawn;
    for (const PersonalRecord& record : c.female ? female() : male()) ++drawn[record.*c.field];
    std::map<std::string_view, int> positions;  // How many positions hold each text.
    for (std::string_view text : c.entries) ++positions[text];

    // Only list texts are drawn, and each of them, the first and last included.
    for (const auto& [text, count] : drawn) EXPECT_TRUE(positions.contains(text)) << text;
    for (const auto& [text, count] : positions) EXPECT_TRUE(drawn.contains(text)) << text;

    // Each position has the chance 1 / rows, so a text's share is its positions / rows.
    double chiSquare = 0.0;
    for (const auto& [text, count] : positions) {
      const double expected = static_cast<double>(recordCount) * count / c.entries.size();
      const double observed = drawn.contains(text) ? drawn.at(text) : 0;
      chiSquare += (observed - expected) * (observed - expected) / expected;
    }
    const int freedom = static_cast<int>(positions.size()) - 1;
    EXPECT_LT(chiSquare, chiSquareCritical(freedom)) << freedom << " degrees of freedom";
  }
}

TEST_F(DrawnRecordsTest, EveryCityRowIsDrawnWithItsOwnAreaCode) {
  std::vector<int> drawnPerRow(static_cast<std::size_t>(CityList.rows()), 0);
  for (const PersonalRecord& record : male()) {
    int row = 1;
    while (row <= CityList.rows() && CityList.at(row).cityLine != record.cityLine) ++row;
    ASSERT_LE(row, CityList.rows()) << record.cityLine;
    ASSERT_EQ(record.areaCode, CityList.at(row).areaCode) << record.cityLine;
    ++drawnPerRow[static_cast<std::size_t>(row - 1)];
  }
  EXPECT_EQ(std::count(drawnPerRow.begin(), drawnPerRow.end(), 0), 0);
}

TEST_F(DrawnRecordsTest, FemaleDiffersFromMaleOnlyInTheListOfTheFirstName) {
  const Texts femaleNames = textsOf(FemaleFirstNameList);
  for (std::size_t i = 0; i < male().size(); ++i) {
    const PersonalRecord& maleRecord = male()[i];
    PersonalRecord femaleRecord = female()[i];
    // Female first names are all different, so the name gives its position.
    const auto found = std::find(femaleNames.begin(), femaleNames.end(), femaleRecord.firstName);
    ASSERT_NE(found, femaleNames.end());
    const int position = static_cast<int>(found - femaleNames.begin()) + 1;
    ASSERT_EQ(maleRecord.firstName, MaleFirstNameList.at(position)) << "record " << i;
    femaleRecord.firstName = maleRecord.firstName;
    ASSERT_EQ(femaleRecord, maleRecord) << "record " << i;
  }
}

TEST(RecordGeneratorTest, ReadsTheClockOncePerRecord) {
  int reads = 0;
  RecordGenerator generator([&reads] {
    ++reads;
    return 100.0f;
  });
  for (int i = 1; i <= 5; ++i) {
    generator.drawRecord(i % 2 == 0 ? FirstNameList::male : FirstNameList::female);
    EXPECT_EQ(reads, i);
  }
}

TEST(RecordGeneratorTest, RecordsUnderOneUnchangedReadingAreDrawnAfresh) {
  RecordGenerator generator([] { return 45296.78f; });
  PersonalRecord last = generator.drawRecord(FirstNameList::male);
  for (int i = 0; i < 20; ++i) {
    const PersonalRecord next = generator.drawRecord(FirstNameList::male);
    EXPECT_NE(next, last);
    last = next;
  }
}

TEST(RecordGeneratorTest, TheClockReadingSteersTheDraws) {
  const auto firstRecordAt = [](float reading) {
    return RecordGenerator([reading] { return reading; }).drawRecord(FirstNameList::male);
  };
  EXPECT_EQ(firstRecordAt(3600.0f), firstRecordAt(3600.0f));
  EXPECT_NE(firstRecordAt(3600.0f), firstRecordAt(3600.01f));
}

}  // namespace
}  // namespace vorlix
