#include "generator/lookup_lists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "generator/list_texts.h"

namespace vorlix {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

// The texts that stand at more than one position, with their positions.
std::map<std::string_view, std::vector<int>> repeatsOf(const Texts& texts) {
  std::map<std::string_view, std::vector<int>> positions;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    positions[texts[i]].push_back(static_cast<int>(i) + 1);
  }
  std::erase_if(positions, [](const auto& item) { return item.second.size() < 2; });
  return positions;
}

Texts entriesOfLength(const Texts& texts, std::size_t length) {
  Texts found;
  std::copy_if(texts.begin(), texts.end(), std::back_inserter(found),
               [length](std::string_view text) { return text.size() == length; });
  return found;
}

struct TextListCase {
  const char* name;
  Texts entries;  // Read through the lookup, positions 1 to rows().
  int rows;       // The number of rows the list must have.
  std::string_view first;
  std::string_view last;
  std::size_t longest;
  Texts longestEntries;  // All entries of the longest length.
  std::size_t shortest;
  Texts shortestEntries;  // All entries of the shortest length; empty if unnamed.
};

std::vector<TextListCase> textListCases() {
  return {
      {"SurnameList",
       textsOf(SurnameList),
       100,
       "Harris",
       "Nielsen",
       10,
       {"Williamson", "Cunningham", "Richardson"},
       3,
       {"Fry"}},
      {"MaleFirstNameList",
       textsOf(MaleFirstNameList),
       100,
       "Bill",
       "Paul",
       8,
       {"Benjamin"},
       2,
       {"Ed", "Ty", "DJ", "JR"}},
      {"FemaleFirstNameList",
       textsOf(FemaleFirstNameList),
       100,
       "Percy",
       "Megan",
       9,
       {"Stephanie", "Katherine", "Christina", "Guinevere"},
       3,
       {}},
      {"StreetList",
       textsOf(StreetList),
       50,
       "First St.",
       "South 52nd St.",
       17,
       {"Pleasant View Dr."},
       7,
       {"Oak St.", "Elm St."}},
      {"CityList cityLine",
       cityTexts(&CityRow::cityLine),
       49,
       "Seattle, WA 98109",
       "Stowe, VT 05672",
       24,
       {"New Gloucester, ME 04260"},
       15,
       {}},
      {"CityList areaCode", cityTexts(&CityRow::areaCode), 49, "(206)", "(802)", 5, {}, 5, {}},
  };
}

TEST(LookupListsTest, RowsEndsAndEntryLengths) {
  for (const TextListCase& list : textListCases()) {
    SCOPED_TRACE(list.name);
    ASSERT_EQ(list.entries.size(), static_cast<std::size_t>(list.rows));
    EXPECT_EQ(list.entries.front(), list.first);
    EXPECT_EQ(list.entries.back(), list.last);

    const auto [shortest, longest] = std::minmax_element(
        list.entries.begin(), list.entries.end(),
        [](std::string_view a, std::string_view b) { return a.size() < b.size(); });
    EXPECT_EQ(longest->size(), list.longest);
    EXPECT_EQ(shortest->size(), list.shortest);
    if (!list.longestEntries.empty()) {
      EXPECT_THAT(entriesOfLength(list.entries, list.longest),
                  UnorderedElementsAreArray(list.longestEntries));
    }
    if (!list.shortestEntries.empty()) {
      EXPECT_THAT(entriesOfLength(list.entries, list.shortest),
                  UnorderedElementsAreArray(list.shortestEntries));
    }
  }
}

// The 64-bit FNV-1a hash of the entries in order, each followed by a zero byte so that moving a
// letter from one entry to the next changes it too.
std::uint64_t digestOf(const Texts& texts) {
  constexpr std::uint64_t offsetBasis = 0xcbf29ce484222325;
  constexpr std::uint64_t prime = 0x100000001b3;
  std::uint64_t hash = offsetBasis;
  const auto add = [&hash](unsigned char byte) { hash = (hash ^ byte) * prime; };
  for (std::string_view text : texts) {
    for (const char c : text) add(static_cast<unsigned char>(c));
    add(0);
  }
  return hash;
}

TEST(LookupListsTest, EveryEntryIsPinnedByTheDigestOfItsList) {
  // One changed letter anywhere, a swapped pair of rows or an area code moved to another city
  // changes a digest. A deliberate change of a list pins the digest printed on failure.
  const struct {
    const char* name;
    Texts entries;
    std::uint64_t digest;
  } cases[] = {
      {"SurnameList", textsOf(SurnameList), 0xd8fb12555cc8b016},
      {"MaleFirstNameList", textsOf(MaleFirstNameList), 0xd2edcf20289949b5},
      {"FemaleFirstNameList", textsOf(FemaleFirstNameList), 0x4b7f43a66d671e47},
      {"StreetList", textsOf(StreetList), 0xa04ea2c7c3549736},
      {"CityList cityLine", cityTexts(&CityRow::cityLine), 0x0edabc169134a978},
      {"CityList areaCode", cityTexts(&CityRow::areaCode), 0x531b92f7e5355926},
      {"CardNumberList", textsOf(CardNumberList), 0x8c291397c1edb84f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(digestOf(c.entries), c.digest)
        << c.name << " now has the digest 0x" << std::hex << std::setw(16) << std::setfill('0')
        << digestOf(c.entries);
  }
}

TEST(LookupListsTest, RepeatedTextsStandAtEachOfTheirPositions) {
  using Repeats = std::map<std::string_view, std::vector<int>>;
  const std::vector<std::pair<const char*, std::pair<Texts, Repeats>>> cases = {
      {"SurnameList", {textsOf(SurnameList), {{"Smith", {8, 9, 69}}, {"Reynolds", {73, 94}}}}},
      {"MaleFirstNameList",
       {textsOf(MaleFirstNameList),
        {{"Kevin", {25, 83}}, {"Dale", {35, 96}}, {"Paul", {64, 100}}}}},
      {"FemaleFirstNameList", {textsOf(FemaleFirstNameList), {}}},
      {"StreetList", {textsOf(StreetList), {}}},
      {"CityList cityLine", {cityTexts(&CityRow::cityLine), {}}},
  };
  for (const auto& [name, list] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(repeatsOf(list.first), list.second);
  }
  EXPECT_THAT(repeatsOf(cityTexts(&CityRow::areaCode))["(206)"], ElementsAre(1, 3, 15));
}

TEST(LookupListsTest, TextEntriesArePrintableWithoutOuterBlanks) {
  for (const TextListCase& list : textListCases()) {
    SCOPED_TRACE(list.name);
    for (std::string_view text : list.entries) {
      SCOPED_TRACE(text);
      ASSERT_FALSE(text.empty());
      EXPECT_NE(text.front(), ' ');
      EXPECT_NE(text.back(), ' ');
      EXPECT_TRUE(
          std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; }));
    }
  }
}

TEST(CityListTest, RowsHoldCityStateZipAndAreaCode) {
  const std::regex cityLine("[A-Za-z. ]+, [A-Z]{2} [0-9]{5}");
  const std::regex areaCode("\\([0-9]{3}\\)");
  for (int k = 1; k <= CityList.rows(); ++k) {
    SCOPED_TRACE(k);
    const CityRow& row = CityList.at(k);
    EXPECT_TRUE(std::regex_match(std::string(row.cityLine), cityLine)) << row.cityLine;
    EXPECT_TRUE(std::regex_match(std::string(row.areaCode), areaCode)) << row.areaCode;
  }
}

TEST(CityListTest, ZipCodesKeepTheirLeadingZero) {
  EXPECT_EQ(CityList.at(38).cityLine, "Portland, ME 04101");
  EXPECT_EQ(CityList.at(38).areaCode, "(207)");
  EXPECT_EQ(CityList.at(40).cityLine, "Boston, MA 01581");
  EXPECT_EQ(CityList.at(40).areaCode, "(617)");
}

// The Luhn check digit test, which every issued card number passes.
bool passesLuhn(std::string_view text) {
  int sum = 0;
  bool doubled = false;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    if (*it == ' ') continue;
    int digit = *it - '0';
    if (doubled) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
    sum += digit;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

TEST(CardNumberListTest, LuhnCheckTellsValidFromInvalid) {
  EXPECT_TRUE(passesLuhn(" 4111 1111 1111 1111"));
  EXPECT_TRUE(passesLuhn(" 5500 0000 0000 0004"));
  EXPECT_FALSE(passesLuhn(" 4111 1111 1111 1112"));
  EXPECT_FALSE(passesLuhn(" 4111 1111 1111 1121"));  // A doubled digit changed.
}

TEST(CardNumberListTest, EntriesAreDistinctFakeNumbersInOneForm) {
  const Texts cards = textsOf(CardNumberList);
  ASSERT_EQ(CardNumberList.rows(), 100);
  const std::regex form(" [0-9]{4} [0-9]{4} [0-9]{4} [0-9]{4}");
  const std::string_view firstGroup = cards.front().substr(1, 4);
  EXPECT_EQ(firstGroup.front(), '0');  // Major industry identifier 0: no network.
  for (std::string_view card : cards) {
    SCOPED_TRACE(card);
    EXPECT_EQ(card.size(), 20u);
    EXPECT_TRUE(std::regex_match(std::string(card), form));
    EXPECT_EQ(card.substr(1, 4), firstGroup);
    EXPECT_FALSE(passesLuhn(card));
  }
  EXPECT_EQ(std::set<std::string_view>(cards.begin(), cards.end()).size(), cards.size());
}

// Whether entry `K` of `List` can be read while compiling. A read outside the list is no
// constant expression in any build, so a lookup that wrapped, clamped or shifted positions
// would show here at compile time, NDEBUG or not.
template <const auto& List, int K>
concept readableAtCompileTime = requires {
  typename std::integral_constant<
      int, (static_cast<void>(std::remove_cvref_t<decltype(List.at(K))>(List.at(K))), 0)>;
};

static_assert(readableAtCompileTime<SurnameList, 1>);
static_assert(readableAtCompileTime<SurnameList, SurnameList.rows()>);
static_assert(!readableAtCompileTime<SurnameList, 0>);
static_assert(!readableAtCompileTime<SurnameList, SurnameList.rows() + 1>);
static_assert(readableAtCompileTime<CityList, CityList.rows()>);
static_assert(!readableAtCompileTime<CityList, -1>);
static_assert(!readableAtCompileTime<CityList, CityList.rows() + 1>);
static_assert(!readableAtCompileTime<CardNumberList, CardNumberList.rows() + 1>);

// At run time the assertion refuses a position outside the list where assertions are kept (the
// Debug build of the sanitizers); the compile-time checks above hold in every build.
TEST(LookupListDeathTest, PositionOutsideTheListIsRefused) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are compiled out in this build";
#else
  EXPECT_DEATH((void)SurnameList.at(0), "");
  EXPECT_DEATH((void)StreetList.at(StreetList.rows() + 1), "");
  EXPECT_DEATH((void)CityList.at(-1), "");
#endif
}

}  // namespace
}  // namespace vorlix
