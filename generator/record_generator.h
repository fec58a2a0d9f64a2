#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "generator/city_parts.h"
#include "generator/lookup_lists.h"
#include "generator/personal_record.h"
#include "generator/random_source.h"
#include "generator/record_ranges.h"
#include "generator/time_of_day.h"

namespace vorlix {

/// A drawn record together with the list its first name came from and its city
/// line taken apart.
struct Identity {
  FirstNameList sex = FirstNameList::male;
  PersonalRecord record;
  CityParts city;
  /// Set when every text is the lookup-list entry at these positions (counted
  /// from 1) or a part of it. No entry holds a character that CSV would quote or
  /// JSON escape (checked when the program is built), so a writer may copy them
  /// as they stand, or use what it prepared for each entry.
  struct Positions {
    int firstName;
    int surname;
    int street;
    int cityRow;
    int card;

    friend bool operator==(const Positions&, const Positions&) = default;
  };
  std::optional<Positions> positions;

  friend bool operator==(const Identity&, const Identity&) = default;
};

/// Whether `text` can be written into CSV and JSON as it stands: no comma, quote,
/// backslash or control character.
constexpr bool isPlainText(std::string_view text) {
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

template <typename List>
constexpr bool allPlain(const List& list) {
  for (int k = 1; k <= list.rows(); ++k) {
    if (!isPlainText(list.at(k))) return false;
  }
  return true;
}

static_assert(allPlain(SurnameList) && allPlain(MaleFirstNameList) &&
              allPlain(FemaleFirstNameList) && allPlain(StreetList) && allPlain(CardNumberList));
static_assert([] {
  for (int row = 1; row <= CityList.rows(); ++row) {
    const CityParts& parts = cityPartsOf(row);
    if (!isPlainText(CityList.at(row).areaCode) || !isPlainText(parts.city) ||
        !isPlainText(parts.state) || !isPlainText(parts.zip)) {
      return false;
    }
  }
  return true;
}());

namespace record_draws {

inline constexpr Range sexRange{2, 0};  // 0 male, 1 female.

template <typename Source>
std::int16_t draw(Source& source, Range range) {
  return drawWhole(source, range.span, range.base);
}

// A position in `list`, counted from 1.
template <typename Source, typename List>
int drawPosition(Source& source, const List& list) {
  return drawWhole(source, list.rows(), 1);
}

// The first-name position is drawn before the list is chosen, so both lists
// must have the same length.
static_assert(MaleFirstNameList.rows() == FemaleFirstNameList.rows());

}  // namespace record_draws

/// What the draws of an identity give before any text is looked up: the list its first name
/// comes from, its numbers and the positions of its texts in the lists. A writer that has
/// prepared something for every list entry needs no more than this.
struct IdentityDraws {
  FirstNameList sex = FirstNameList::male;
  std::int16_t houseNumber = 0;
  std::int16_t exchange = 0;
  std::int16_t lineNumber = 0;
  std::int16_t birthDay = 0;
  std::int16_t birthMonth = 0;
  std::int16_t birthYear = 0;
  Identity::Positions positions{};

  friend bool operator==(const IdentityDraws&, const IdentityDraws&) = default;
};

/// The eleven draws of a record from `source`, in their fixed order; the first name is to come
/// from `list`. The order is part of what a seed means: changing it changes every seeded record.
template <typename Source>
IdentityDraws drawIdentityDraws(Source& source, FirstNameList list) {
  using record_draws::draw;
  using record_draws::drawPosition;
  const std::int16_t houseNumber = draw(source, houseNumberRange);
  const int firstNamePosition = drawPosition(source, MaleFirstNameList);
  const int surnamePosition = drawPosition(source, SurnameList);
  const int streetPosition = drawPosition(source, StreetList);
  const int cityRow = drawPosition(source, CityList);
  const std::int16_t exchange = draw(source, exchangeRange);
  const std::int16_t lineNumber = draw(source, lineNumberRange);
  const std::int16_t birthDay = draw(source, birthDayRange);
  const std::int16_t birthMonth = draw(source, birthMonthRange);
  const std::int16_t birthYear = draw(source, birthYearRange);
  const int cardPosition = drawPosition(source, CardNumberList);
  return IdentityDraws{
      list,
      houseNumber,
      exchange,
      lineNumber,
      birthDay,
      birthMonth,
      birthYear,
      Identity::Positions{firstNamePosition, surnamePosition, streetPosition, cityRow,
                          cardPosition},
  };
}

/// The record that `draws` stand for: the lookups of its texts, in their order.
inline PersonalRecord recordOf(const IdentityDraws& draws) {
  const Identity::Positions& p = draws.positions;
  const std::string_view surname = SurnameList.at(p.surname);
  const std::string_view street = StreetList.at(p.street);
  const CityRow& city = CityList.at(p.cityRow);
  const std::string_view cardNumber = CardNumberList.at(p.card);
  // Both lists by the sex's index, without a branch on a sex drawn at random.
  static_assert(static_cast<int>(FirstNameList::male) == 0 &&
                static_cast<int>(FirstNameList::female) == 1);
  constexpr std::array firstNameLists{&MaleFirstNameList, &FemaleFirstNameList};
  const std::string_view firstName =
      firstNameLists[static_cast<std::size_t>(draws.sex)]->at(p.firstName);
  return PersonalRecord{firstName,        surname,        draws.houseNumber, street,
                        city.cityLine,    city.areaCode,  draws.exchange,    draws.lineNumber,
                        draws.birthMonth, draws.birthDay, draws.birthYear,   cardNumber};
}

/// The identity that `draws` stand for. Built whole: built empty and filled in, it would be
/// cleared first.
inline Identity identityOf(const IdentityDraws& draws) {
  return Identity{draws.sex, recordOf(draws), cityPartsOf(draws.positions.cityRow),
                  draws.positions};
}

/// The draws of an identity whose texts are list entries. Precondition: `identity.positions`.
inline IdentityDraws drawsOf(const Identity& identity) {
  const PersonalRecord& r = identity.record;
  return IdentityDraws{identity.sex, r.houseNumber, r.exchange,  r.lineNumber,
                       r.birthDay,   r.birthMonth,  r.birthYear, *identity.positions};
}

/// Makes up personal records from fixed ranges and the lookup lists, reseeding
/// its random source before every record: from a clock reading, or from the
/// record's ordinal when the output must depend on the source's start alone.
/// `Source` offers RandomSource's reseed and nextUniform; `Clock` is callable
/// and gives seconds since midnight, as `timeOfDaySeconds` does.
template <typename Source, typename ClockType>
class BasicRecordGenerator {
 public:
  using Clock = ClockType;

  /// Reseeds every record with a reading of `clock` and owns `source` for the
  /// whole of its life. Precondition: `clock` is callable.
  explicit BasicRecordGenerator(Clock clock = timeOfDaySeconds, Source source = Source{})
      : clock_(std::move(clock)), source_(std::move(source)) {}

  /// Reseeds the k-th record drawn with k (1, 2, 3, ...) and never reads a
  /// clock. The ordinal is passed as a double, exact for the first 2^53 records.
  static BasicRecordGenerator byOrdinal(Source source) {
    BasicRecordGenerator generator(Clock{}, std::move(source));
    generator.byOrdinal_ = true;
    return generator;
  }

  /// Reseeds once, makes eleven draws and returns a new record whose first
  /// name comes from `list`. Every field is set.
  PersonalRecord drawRecord(FirstNameList list) { return drawIdentity(list).record; }

  /// Reseeds once; when `sex` is not given, draws it (male or female evenly) as
  /// a draw of its own, right after the reseed and before the record's eleven.
  Identity drawIdentity(std::optional<FirstNameList> sex) {
    return identityOf(drawIdentityDraws(sex));
  }

  /// As drawIdentity, without the lookups of the texts.
  IdentityDraws drawIdentityDraws(std::optional<FirstNameList> sex) {
    source_.reseed(nextReading());
    // The drawn 0 or 1 is the list itself, without a branch on a value drawn at random.
    static_assert(static_cast<int>(FirstNameList::male) == record_draws::sexRange.lowest() &&
                  static_cast<int>(FirstNameList::female) == record_draws::sexRange.highest());
    const FirstNameList list =
        sex ? *sex
            : static_cast<FirstNameList>(record_draws::draw(source_, record_draws::sexRange));
    return vorlix::drawIdentityDraws(source_, list);
  }

  /// Reads the clock now for the record drawn next, which then reseeds with this reading
  /// instead of reading the clock itself; does nothing when reseeding by ordinal. For a caller
  /// that draws records back to back: reading the clock waits for the work before it to finish,
  /// so a reading taken right after a record's draws lets the writing of that record overlap
  /// with the next record's draws.
  void readClockAhead() {
    if (byOrdinal_) return;
    aheadReading_ = static_cast<double>(clock_());
    haveAheadReading_ = true;
  }

 private:
  double nextReading() {
    if (byOrdinal_) return static_cast<double>(++ordinal_);
    if (haveAheadReading_) {
      haveAheadReading_ = false;
      return aheadReading_;
    }
    return static_cast<double>(clock_());
  }

  Clock clock_;
  bool byOrdinal_ = false;
  bool haveAheadReading_ = false;
  double aheadReading_ = 0.0;  // the reading taken by readClockAhead, when it has not been used
  std::uint64_t ordinal_ = 0;  // records drawn so far, when reseeding by ordinal
  Source source_;
};

/// The generator of the interactive program, whose tests bring clocks of their own.
using RecordGenerator = BasicRecordGenerator<RandomSource, std::function<float()>>;

}  // namespace vorlix
