#include "generator/alias_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "generator/us_table_files.h"
#include "generator/us_tables.h"

namespace vorlix {
namespace {

using namespace us_tables;

// A table of three rows by hand: column 0 is half its own and half row 2's, column 1 all its
// own, column 2 a quarter its own and the rest row 1's.
struct TinyTable {
  static constexpr std::size_t rows = 3;
  struct Alias {
    std::uint32_t threshold;
    std::uint32_t row;
  };
  static constexpr Alias alias[rows] = {{0x80000000, 2}, {0xffffffff, 1}, {0x40000000, 1}};
};

// The 64 bits whose top half picks `column` of TinyTable (the least top half that does) and
// whose low half is `low`.
std::uint64_t bitsFor(std::uint32_t column, std::uint32_t low) {
  const std::uint64_t top = ((std::uint64_t{column} << 32) + TinyTable::rows - 1) / TinyTable::rows;
  return (top << 32) | low;
}

TEST(AliasDrawTest, AColumnGivesItsOwnRowBelowItsThresholdAndItsAliasFromItOn) {
  struct Case {
    std::uint64_t bits;
    std::uint32_t row;
  };
  const Case cases[] = {
      {bitsFor(0, 0), 0},          {bitsFor(0, 0x7fffffff), 0}, {bitsFor(0, 0x80000000), 2},
      {bitsFor(1, 0), 1},          {bitsFor(1, 0xffffffff), 1}, {bitsFor(2, 0x3fffffff), 2},
      {bitsFor(2, 0x40000000), 1}, {~std::uint64_t{0}, 1},      {bitsFor(1, 0) - 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.bits);
    EXPECT_EQ(aliasDraw<TinyTable>(c.bits), c.row);
  }
}

// Each row's share of rows * 2^32 as `Table`'s alias columns give it: all of a column that is
// its own alias, and otherwise its threshold to its own row and the rest to its alias.
template <typename Table>
std::vector<std::uint64_t> impliedShares() {
  constexpr std::uint64_t column = std::uint64_t{1} << 32;
  std::vector<std::uint64_t> shares(Table::rows);
  for (std::size_t k = 0; k < Table::rows; ++k) {
    const auto& entry = Table::alias[k];
    if (entry.row == k) {
      shares[k] += column;
    } else {
      shares[k] += entry.threshold;
      shares[entry.row] += column - entry.threshold;
    }
  }
  return shares;
}

// Every row of `Table` gets exactly its weight's share, rounded to a whole unit of
// 1 / (rows * 2^32): the share times the total weight lies within one total of the weight times
// rows * 2^32.
template <typename Table>
void expectSharesOfTheWeights(const std::string& file) {
  SCOPED_TRACE(file);
  const TableFile table = readTableFile(file);
  ASSERT_EQ(table.rows.size(), Table::rows);
  const std::size_t weightAt = table.column("weight");
  std::vector<unsigned __int128> weights;
  unsigned __int128 total = 0;
  for (const auto& row : table.rows) {
    weights.push_back(std::stoull(row[weightAt]));
    total += weights.back();
  }
  const std::vector<std::uint64_t> shares = impliedShares<Table>();
  const unsigned __int128 whole = static_cast<unsigned __int128>(Table::rows) << 32;
  unsigned __int128 sum = 0;
  for (std::size_t k = 0; k < Table::rows; ++k) {
    sum += shares[k];
    const unsigned __int128 exact = weights[k] * whole;
    const unsigned __int128 given = shares[k] * total;
    const unsigned __int128 apart = exact > given ? exact - given : given - exact;
    ASSERT_LT(apart, total) << "row " << k;
  }
  EXPECT_TRUE(sum == whole);
}

TEST(AliasDrawTest, EveryEmbeddedTableGivesEachRowItsWeightsShare) {
  expectSharesOfTheWeights<MaleFirstNames>("first_names_male.tsv");
  expectSharesOfTheWeights<FemaleFirstNames>("first_names_female.tsv");
  expectSharesOfTheWeights<Surnames>("surnames.tsv");
  expectSharesOfTheWeights<Places>("places.tsv");
  expectSharesOfTheWeights<Streets>("streets.tsv");
  expectSharesOfTheWeights<HouseNumbers>("house_numbers.tsv");
  expectSharesOfTheWeights<BirthDates>("birth_dates.tsv");
}

// Every value of text column `Column` is the file's, in a slot of its own zero-padded to the
// slot's end; and the facts about the column hold of the values.
template <typename Column>
void expectTheTextColumn(const std::string& file, const std::string& name) {
  SCOPED_TRACE(file + " " + name);
  const TableFile table = readTableFile(file);
  const std::size_t at = table.column(name);
  std::size_t longest = 0;
  std::set<unsigned char> bytes;
  for (std::size_t k = 0; k < table.rows.size(); ++k) {
    const std::string& expected = table.rows[k][at];
    const std::string_view value = textAt<Column>(static_cast<std::uint32_t>(k));
    ASSERT_EQ(value, expected) << "row " << k;
    const std::string_view slot(value.data(), Column::slot);
    ASSERT_EQ(slot.find_first_not_of('\0', value.size()), std::string_view::npos) << "row " << k;
    longest = std::max(longest, value.size());
    bytes.insert(value.begin(), value.end());
  }
  EXPECT_EQ(Column::longest, longest);
  EXPECT_EQ(Column::slot % 8, 0u);
  EXPECT_GE(Column::slot, Column::longest);
  EXPECT_LT(Column::slot - Column::longest, 8u);
  EXPECT_EQ(Column::bytes, std::string(bytes.begin(), bytes.end()));
}

TEST(EmbeddedTablesTest, EveryTextIsTheFilesInAFixedSlotWithItsFactsTrue) {
  expectTheTextColumn<MaleFirstNames::Name>("first_names_male.tsv", "name");
  expectTheTextColumn<FemaleFirstNames::Name>("first_names_female.tsv", "name");
  expectTheTextColumn<Surnames::Name>("surnames.tsv", "name");
  expectTheTextColumn<Places::CityLine>("places.tsv", "city_line");
  expectTheTextColumn<Places::County>("places.tsv", "county");
  expectTheTextColumn<Places::Latitude>("places.tsv", "latitude");
  expectTheTextColumn<Places::Longitude>("places.tsv", "longitude");
  expectTheTextColumn<Places::AreaCode>("places.tsv", "area_code");
  expectTheTextColumn<Streets::Street>("streets.tsv", "street");
}

TEST(EmbeddedTablesTest, EveryNumberIsTheFilesWithinItsStatedBounds) {
  struct Case {
    std::string file;
    std::string name;
    long (*value)(std::uint32_t row);
    long lowest;
    long highest;
  };
  const Case cases[] = {
      {"house_numbers.tsv", "number",
       [](std::uint32_t row) -> long { return valueAt<HouseNumbers::Number>(row); },
       HouseNumbers::Number::lowest, HouseNumbers::Number::highest},
      {"birth_dates.tsv", "year",
       [](std::uint32_t row) -> long { return valueAt<BirthDates::Year>(row); },
       BirthDates::Year::lowest, BirthDates::Year::highest},
      {"birth_dates.tsv", "month",
       [](std::uint32_t row) -> long { return valueAt<BirthDates::Month>(row); },
       BirthDates::Month::lowest, BirthDates::Month::highest},
      {"birth_dates.tsv", "day",
       [](std::uint32_t row) -> long { return valueAt<BirthDates::Day>(row); },
       BirthDates::Day::lowest, BirthDates::Day::highest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.name);
    const TableFile table = readTableFile(c.file);
    const std::size_t at = table.column(c.name);
    long lowest = 1L << 30;
    long highest = -(1L << 30);
    for (std::size_t k = 0; k < table.rows.size(); ++k) {
      const long value = c.value(static_cast<std::uint32_t>(k));
      ASSERT_EQ(value, std::stol(table.rows[k][at])) << "row " << k;
      lowest = std::min(lowest, value);
      highest = std::max(highest, value);
    }
    EXPECT_EQ(lowest, c.lowest);
    EXPECT_EQ(highest, c.highest);
  }
}

// The batch writes e-mail addresses from the names: they must hold letters alone.
TEST(EmbeddedTablesTest, NamesHoldLettersAlone) {
  for (const std::string_view bytes :
       {MaleFirstNames::Name::bytes, FemaleFirstNames::Name::bytes, Surnames::Name::bytes}) {
    EXPECT_EQ(bytes.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
              std::string_view::npos)
        << bytes;
  }
}

}  // namespace
}  // namespace vorlix
