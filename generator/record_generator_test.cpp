#include "generator/record_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    ASSERT_EQ(femaleRecord.sex, FirstNameList::female);
    femaleRecord.firstName = maleRecord.firstName;
    femaleRecord.sex = FirstNameList::male;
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

// A random source that hands out a script of values, one per draw, and logs
// every call, so a test sees which draw each value went to.
struct Script {
  explicit Script(std::vector<double> scripted = {}) : values(std::move(scripted)) {}

  std::vector<double> values;
  std::size_t next = 0;
  std::vector<std::string> calls;  // "reseed <reading>" or "draw"
};

class ScriptedSource {
 public:
  explicit ScriptedSource(Script& script) : script_(&script) {}

  void reseed(double reading) { script_->calls.push_back("reseed " + std::to_string(reading)); }
  double nextUniform() {
    script_->calls.push_back("draw");
    // A draw past the script's end takes 0, and the log shows the extra draw.
    return script_->next < script_->values.size() ? script_->values[script_->next++] : 0.0;
  }

 private:
  Script* script_;
};

// The value that lands a draw of `range` on `value`: the middle of its share.
double uniformFor(int value, int span, int base) { return (value - base + 0.5) / span; }

// One value for each of the eleven draws, each meant for a field of its own.
struct DrawnValues {
  int houseNumber = 1234;
  int firstNamePosition = 17;
  int surnamePosition = 42;
  int streetPosition = 7;
  int cityRow = 30;
  int exchange = 555;
  int lineNumber = 4321;
  int birthDay = 5;
  int birthMonth = 9;
  int birthYear = 71;
  int cardPosition = 88;

  // In the order the record draws them.
  std::vector<double> script() const {
    return {
        uniformFor(houseNumber, 3000, 100),  uniformFor(firstNamePosition, 100, 1),
        uniformFor(surnamePosition, 100, 1), uniformFor(streetPosition, 50, 1),
        uniformFor(cityRow, 49, 1),          uniformFor(exchange, 901, 99),
        uniformFor(lineNumber, 9001, 999),   uniformFor(birthDay, 28, 1),
        uniformFor(birthMonth, 12, 1),       uniformFor(birthYear, 25, 60),
        uniformFor(cardPosition, 100, 1),
    };
  }

  // The record these values make: the `id`-th drawn, its first name from `list`.
  PersonalRecord record(FirstNameList list, std::uint64_t id = 1) const {
    return {
        .id = id,
        .sex = list,
        .firstName = list == FirstNameList::male ? MaleFirstNameList.at(firstNamePosition)
                                                 : FemaleFirstNameList.at(firstNamePosition),
        .surname = SurnameList.at(surnamePosition),
        .houseNumber = static_cast<std::int16_t>(houseNumber),
        .street = StreetList.at(streetPosition),
        .cityLine = CityList.at(cityRow).cityLine,
        .areaCode = CityList.at(cityRow).areaCode,
        .exchange = static_cast<std::int16_t>(exchange),
        .lineNumber = static_cast<std::int16_t>(lineNumber),
        .birthMonth = static_cast<std::int16_t>(birthMonth),
        .birthDay = static_cast<std::int16_t>(birthDay),
        .birthYear = static_cast<std::int16_t>(birthYear),
        .cardNumber = CardNumberList.at(cardPosition),
    };
  }
};

using ScriptedGenerator = BasicRecordGenerator<ScriptedSource, float (*)()>;

float noonReading() { return 43200.0f; }

std::vector<std::string> reseedThenDraws(const std::string& reseed, int draws) {
  std::vector<std::string> calls{reseed};
  calls.insert(calls.end(), static_cast<std::size_t>(draws), "draw");
  return calls;
}

TEST(DrawOrderTest, EachOfTheElevenDrawsLandsInItsOwnField) {
  const DrawnValues values;
  for (const FirstNameList list : {FirstNameList::male, FirstNameList::female}) {
    Script script(values.script());
    ScriptedGenerator generator(noonReading, ScriptedSource(script));
    EXPECT_EQ(generator.drawRecord(list), values.record(list));
    EXPECT_EQ(script.calls, reseedThenDraws("reseed 43200.000000", 11));
  }
}

TEST(DrawOrderTest, AnIdentityOfNoGivenSexDrawsItsSexRightAfterTheReseed) {
  const DrawnValues values;
  for (const FirstNameList sex : {FirstNameList::male, FirstNameList::female}) {
    Script script(values.script());
    script.values.insert(script.values.begin(), sex == FirstNameList::male ? 0.25 : 0.75);
    ScriptedGenerator generator(noonReading, ScriptedSource(script));
    const PersonalRecord identity = generator.drawIdentity(std::nullopt);
    EXPECT_EQ(identity, values.record(sex));
    EXPECT_EQ(script.calls, reseedThenDraws("reseed 43200.000000", 12));
  }
}

// With a seed, the k-th record is identity k of the seed, made from the two alone; the
// generator's clock is empty, so a reading would throw.
TEST(RecordGeneratorTest, ASeededGeneratorGivesIdentityKOfItsSeedAndReadsNoClock) {
  RecordGenerator generator = RecordGenerator::seeded(21);
  const std::optional<FirstNameList> sexes[] = {std::nullopt, FirstNameList::male,
                                                FirstNameList::female, std::nullopt};
  std::uint64_t k = 0;
  for (const auto sex : sexes) {
    ++k;
    EXPECT_EQ(generator.drawIdentity(sex), identityAt(21, k, sex)) << "record " << k;
  }
}

TEST(RecordGeneratorTest, ASeedGivesTheSameRecordsEveryTimeAndAnotherSeedOthers) {
  const auto firstRecords = [](std::uint64_t seed) {
    RecordGenerator generator = RecordGenerator::seeded(seed);
    std::vector<PersonalRecord> identities;
    for (int i = 0; i < 20; ++i) identities.push_back(generator.drawIdentity(std::nullopt));
    return identities;
  };
  EXPECT_EQ(firstRecords(1), firstRecords(1));
  EXPECT_NE(firstRecords(1), firstRecords(2));
  EXPECT_NE(firstRecords(0), firstRecords(1));
}

TEST(RecordGeneratorTest, AnUnsexedRunHasBothSexesEvenly) {
  RecordGenerator generator = RecordGenerator::seeded(7);
  int female = 0;
  constexpr int count = 10'000;
  for (int i = 0; i < count; ++i) {
    const PersonalRecord identity = generator.drawIdentity(std::nullopt);
    if (identity.sex == FirstNameList::female) ++female;
    const auto& names = identity.sex == FirstNameList::female ? textsOf(FemaleFirstNameList)
                                                              : textsOf(MaleFirstNameList);
    ASSERT_NE(std::find(names.begin(), names.end(), identity.firstName), names.end());
  }
  // 4.4 standard deviations either side of half.
  EXPECT_NEAR(female, count / 2, 220);
}

// Each record drawn counts on from the last: its id is its ordinal.
TEST(RecordGeneratorTest, EachRecordCarriesItsOrdinal) {
  RecordGenerator generator = RecordGenerator::seeded(3);
  for (std::uint64_t k = 1; k <= 5; ++k) EXPECT_EQ(generator.drawIdentity(std::nullopt).id, k);
}

// Any identity of a seed is made on its own, the same whatever was made before it and however
// far along the seed it stands.
TEST(IdentityAtTest, AnIdentityDependsOnItsSeedAndOrdinalAlone) {
  const std::uint64_t ordinals[] = {1, 2, 1'000, 1'000'000'000'000'000, 9'223'372'036'854'775'807};
  for (const std::uint64_t k : ordinals) {
    SCOPED_TRACE(k);
    const PersonalRecord identity = identityAt(5, k, std::nullopt);
    EXPECT_EQ(identity.id, k);
    EXPECT_EQ(identityAt(5, k, std::nullopt), identity);
    EXPECT_NE(identityAt(5, k + 1, std::nullopt), identity);
    EXPECT_NE(identityAt(6, k, std::nullopt), identity);
  }
  // In the other order, and between others, the same identities.
  EXPECT_EQ(identityAt(5, 1'000, FirstNameList::male), identityAt(5, 1'000, FirstNameList::male));
  RecordGenerator generator = RecordGenerator::seeded(5);
  for (int i = 0; i < 999; ++i) generator.drawIdentity(std::nullopt);
  EXPECT_EQ(generator.drawIdentity(std::nullopt), identityAt(5, 1'000, std::nullopt));
}

// Neighbouring ordinals of one seed, and the same ordinal of neighbouring seeds, give unrelated
// identities: every city row, and both ends of a range, as often as chance has it.
TEST(IdentityAtTest, NeighbouringOrdinalsAndSeedsDrawEvenly) {
  constexpr int count = 100'000;
  const auto rowOf = [](const PersonalRecord& record) {
    int row = 1;
    while (CityList.at(row).cityLine != record.cityLine) ++row;
    return row;
  };
  for (const bool acrossSeeds : {false, true}) {
    SCOPED_TRACE(acrossSeeds ? "across seeds" : "across ordinals");
    std::vector<int> perRow(static_cast<std::size_t>(CityList.rows()), 0);
    int female = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
      const PersonalRecord identity =
          acrossSeeds ? identityAt(i, 1, std::nullopt) : identityAt(1, i + 1, std::nullopt);
      ++perRow[static_cast<std::size_t>(rowOf(identity) - 1)];
      if (identity.sex == FirstNameList::female) ++female;
    }
    const double expected = static_cast<double>(count) / CityList.rows();
    double chiSquare = 0.0;
    for (const int drawn : perRow) chiSquare += (drawn - expected) * (drawn - expected) / expected;
    EXPECT_LT(chiSquare, chiSquareCritical(CityList.rows() - 1));
    // 4.4 standard deviations either side of half.
    EXPECT_NEAR(female, count / 2, 700);
  }
}

}  // namespace
}  // namespace vorlix
