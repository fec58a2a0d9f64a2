/*
 * Checks usIdentityAt and the tables behind it at three levels. Single identities are compared
 * with each other, with identityAt and with cardNumberAt. A sample of 200,000 identities, built
 * once and shared by the UsIdentitiesTest cases, shows whether values keep their ranges and come
 * in their expected shares. Last, the Places and BirthDates tables are walked row by row, without
 * any draw. Seeds are fixed, so the statistical bounds meet the same sample on every run.
 */
#include "generator/us_identity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "generator/alias_draw.h"
#include "generator/card_number.h"
#include "generator/city_parts.h"
#include "generator/us_table_files.h"

namespace vorlix {
namespace {

using namespace us_tables;

// Calling twice with the same arguments must give equal records, while a neighbouring ordinal or
// seed must give a different one. identityAt, asked for the us set with every draw, must give the
// same record as the direct call.
TEST(UsIdentityTest, AnIdentityDependsOnItsSeedAndOrdinalAlone) {
  for (const std::uint64_t ordinal : {1, 2, 99'999}) {
    SCOPED_TRACE(ordinal);
    const PersonalRecord record = usIdentityAt(11, ordinal, std::nullopt);
    EXPECT_EQ(usIdentityAt(11, ordinal, std::nullopt), record);
    EXPECT_EQ(identityAt(11, ordinal, std::nullopt, DrawSet::all(), DataSet::us), record);
    EXPECT_NE(usIdentityAt(11, ordinal + 1, std::nullopt), record);
    EXPECT_NE(usIdentityAt(12, ordinal, std::nullopt), record);
    EXPECT_EQ(record.id, ordinal);
    EXPECT_EQ(record.dataSet, DataSet::us);
    // The sex is the same draw as classic's.
    EXPECT_EQ(record.sex, identityAt(11, ordinal, std::nullopt).sex);
  }
}

// Each field of a batch makes only the draws it names; what it reads must come out as with
// every draw made.
TEST(UsIdentityTest, TheDrawsMadeGiveWhatTheyGiveWithEveryDrawMade) {
  struct Case {
    DrawSet wanted;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    bool (*same)(const PersonalRecord&, const PersonalRecord&);
  };
  // Each case pairs a set of draws with a comparison of just the fields those draws feed. The
  // other fields may differ, since a table draw that is not wanted gives the table's first row.
  // The first case needs the sex as well, because the sex picks the first-name table. Exchange,
  // birthMonth and birthDay draw nothing in this set but belong to the field's DrawSet.
  const Case cases[] = {
      {DrawSet{Draw::sex, Draw::firstName},
       [](const PersonalRecord& a, const PersonalRecord& b) { return a.firstName == b.firstName; }},
      {DrawSet{Draw::surname},
       [](const PersonalRecord& a, const PersonalRecord& b) { return a.surname == b.surname; }},
      {DrawSet{Draw::houseNumber, Draw::street},
       [](const PersonalRecord& a, const PersonalRecord& b) {
         return a.houseNumber == b.houseNumber && a.street == b.street;
       }},
      {DrawSet{Draw::city},
       [](const PersonalRecord& a, const PersonalRecord& b) {
         return a.cityLine == b.cityLine && a.county == b.county && a.latitude == b.latitude &&
                a.longitude == b.longitude && a.areaCode == b.areaCode;
       }},
      {DrawSet{Draw::city, Draw::exchange, Draw::lineNumber},
       [](const PersonalRecord& a, const PersonalRecord& b) {
         return a.areaCode == b.areaCode && a.exchange == b.exchange &&
                a.lineNumber == b.lineNumber && a.lineNumberDigits == b.lineNumberDigits;
       }},
      {DrawSet{Draw::birthYear, Draw::birthMonth, Draw::birthDay},
       [](const PersonalRecord& a, const PersonalRecord& b) {
         return a.birthCentury == b.birthCentury && a.birthYear == b.birthYear &&
                a.birthMonth == b.birthMonth && a.birthDay == b.birthDay;
       }},
      {DrawSet{Draw::card},
       [](const PersonalRecord& a, const PersonalRecord& b) { return a.cardValue == b.cardValue; }},
  };
  for (std::uint64_t k = 1; k <= 2000; ++k) {
    // Both placements of the draws are covered: a drawn sex moves the later draws on by one, a
    // given sex does not.
    for (const std::optional<FirstNameList> sex :
         {std::optional<FirstNameList>{}, std::optional{FirstNameList::female}}) {
      const PersonalRecord whole = usIdentityAt(3, k, sex);
      for (std::size_t at = 0; at < std::size(cases); ++at) {
        ASSERT_TRUE(cases[at].same(usIdentityAt(3, k, sex, cases[at].wanted), whole))
            << "case " << at << ", identity " << k;
      }
    }
  }
}

// Many identities of one seed, to look at what the draws give.
class UsIdentitiesTest : public testing::Test {
 protected:
  // Large enough for a surname held by about 1% of people to turn up some 2,000 times, which keeps
  // the relative spread of such counts near 2%.
  static constexpr std::uint64_t count = 200'000;

  // Runs once before the first test of the suite, so the tests share one sample and must only read
  // it. Ordinals start at 1, so element i holds identity i + 1.
  static void SetUpTestSuite() {
    records_ = new std::vector<PersonalRecord>();
    for (std::uint64_t k = 1; k <= count; ++k)
      records_->push_back(usIdentityAt(2026, k, std::nullopt));
  }
  static void TearDownTestSuite() { delete records_; }

  static std::vector<PersonalRecord>* records_;
};
std::vector<PersonalRecord>* UsIdentitiesTest::records_ = nullptr;

TEST_F(UsIdentitiesTest, ThePhoneIs555AndALineKeptForFictionUnderTheAreaCodeOfItsPlace) {
  std::set<int> lines;
  for (const PersonalRecord& r : *records_) {
    ASSERT_EQ(r.exchange, 555);
    ASSERT_GE(r.lineNumber, 100);
    ASSERT_LE(r.lineNumber, 199);
    ASSERT_EQ(r.lineNumberDigits, 4);
    lines.insert(r.lineNumber);
  }
  // With about 2,000 identities to a line, a line that never occurs means a wrong range or draw,
  // not chance.
  EXPECT_EQ(lines.size(), 100u) << "every line from 0100 to 0199 occurs";
}

TEST_F(UsIdentitiesTest, BirthDatesFallIn1940To2006WithTheYearsInTheirShares) {
  std::map<int, int> years;
  for (const PersonalRecord& r : *records_) {
    // The record splits the year: 1957 is held as 19 and 57, 2006 as 20 and 6.
    const int year = r.birthCentury * 100 + r.birthYear;
    ASSERT_GE(year, 1940);
    ASSERT_LE(year, 2006);
    // The calendar check refuses days that the month lacks, such as 30 February, or 29 February
    // outside a leap year.
    ASSERT_TRUE(std::chrono::year_month_day(std::chrono::year(year),
                                            std::chrono::month(static_cast<unsigned>(r.birthMonth)),
                                            std::chrono::day(static_cast<unsigned>(r.birthDay)))
                    .ok());
    ++years[year];
  }
  // From 1940 to 2006, both included, is 67 years, so each one must occur.
  EXPECT_EQ(years.size(), 67u);
  // The baby boom: more were born in 1957 than in 1940 or 1975, by the SSA's counts.
  EXPECT_GT(years[1957], years[1940] * 14 / 10);
  // Multiplying first keeps the factor of 1.2 in whole numbers; 12 / 10 alone would be 1.
  EXPECT_GT(years[1957], years[1975] * 12 / 10);
}

TEST_F(UsIdentitiesTest, NamesAndPlacesFollowTheirWeights) {
  std::map<std::string_view, int> surnames;
  std::map<std::string_view, int> states;
  for (const PersonalRecord& r : *records_) {
    ++surnames[r.surname];
    ++states[splitCityLine(r.cityLine).state];
  }
  // Smith's share of people is 0.996% by the fitted law, Johnson's 0.810%, and the list's
  // names are 90% of people: 2213 and 1800 of 200,000, give or take 4 standard deviations.
  EXPECT_NEAR(surnames["Smith"], 2213, 190);
  // A surname that never occurred is added here with a count of 0, which fails the bound.
  EXPECT_NEAR(surnames["Johnson"], 1800, 170);
  // California has far more people than Wyoming, and ZIP codes enough to show it.
  EXPECT_GT(states["CA"], states["WY"] * 20);
}

// Row n of the table is held against row n of places.tsv, so the two must keep the same order as
// well as the same ZIP codes.
TEST(UsPlaceRowsTest, EveryPlaceRowHoldsItsOwnZipStateAndANanpAreaCode) {
  const TableFile file = readTableFile("places.tsv");
  const std::size_t zipAt = file.column("zip");
  const std::regex areaCode(R"(\([2-9][0-9][0-9]\))");
  const std::regex coordinate(R"(-?[0-9]{1,3}(\.[0-9]+)?)");
  std::set<std::string_view> zips;
  for (std::uint32_t row = 0; row < Places::rows; ++row) {
    SCOPED_TRACE(row);
    const PlaceRow place = placeRow(row);
    ASSERT_TRUE(city_parts_detail::isCityLine(place.cityLine)) << place.cityLine;
    const CityParts parts = splitCityLine(place.cityLine);
    ASSERT_EQ(parts.zip, file.rows[row][zipAt]);
    ASSERT_TRUE(zips.insert(parts.zip).second) << "ZIP code " << parts.zip << " twice";
    // The match takes iterators because std::regex_match has no overload for a string_view, and it
    // must cover the whole text, not a part of it.
    ASSERT_TRUE(std::regex_match(place.areaCode.begin(), place.areaCode.end(), areaCode))
        << place.areaCode;
    // In "(206)" these two characters are "06". An area code ending in 11 would clash with service
    // codes such as 911.
    ASSERT_NE(place.areaCode.substr(2, 2), "11") << place.areaCode;
    ASSERT_TRUE(std::regex_match(place.latitude.begin(), place.latitude.end(), coordinate));
    ASSERT_TRUE(std::regex_match(place.longitude.begin(), place.longitude.end(), coordinate));
    ASSERT_FALSE(parts.city.empty());
    ASSERT_FALSE(place.county.empty());
  }
}

// The expected date moves on by one day with each row, so a missing, repeated or misplaced date
// fails at the first row where the two part.
TEST(UsBirthDatesTest, TheTableHoldsEveryRealDateOf1940To2006OnceInOrder) {
  std::chrono::sys_days day = std::chrono::year(1940) / 1 / 1;
  for (std::uint32_t row = 0; row < BirthDates::rows; ++row, day += std::chrono::days(1)) {
    const std::chrono::year_month_day date(day);
    ASSERT_EQ((valueAt<BirthDates::Year>(row)), static_cast<int>(date.year())) << row;
    ASSERT_EQ((valueAt<BirthDates::Month>(row)), static_cast<unsigned>(date.month())) << row;
    ASSERT_EQ((valueAt<BirthDates::Day>(row)), static_cast<unsigned>(date.day())) << row;
  }
  // The walk ends on this day only if the table has 24,472 rows: 67 years of 365 days and 17 leap
  // days.
  EXPECT_EQ(std::chrono::year_month_day(day), std::chrono::year(2007) / 1 / 1);
}

TEST(UsIdentityTest, TheCardIsTheOrdinalsUnderTheSeedAndFailsTheLuhnCheck) {
  for (const std::uint64_t ordinal : {1, 2, 3, 1'000'000}) {
    // The sex is given here, which moves the other draws, but cardNumberAt takes only the seed and
    // the ordinal.
    const PersonalRecord record = usIdentityAt(9, ordinal, FirstNameList::male);
    EXPECT_EQ(record.cardValue, cardNumberAt(9, ordinal));
    EXPECT_FALSE(passesLuhn(record.cardValue));
    // The number is held as a value in cardValue; the text field stays empty in this set.
    EXPECT_TRUE(record.cardNumber.empty());
  }
}

}  // namespace
}  // namespace vorlix
