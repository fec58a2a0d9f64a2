#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "generator/lookup_lists.h"
#include "generator/personal_record.h"
#include "generator/random_source.h"
#include "generator/record_ranges.h"
#include "generator/time_of_day.h"

namespace vorlix {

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

/// The list that a record's first name comes from.
constexpr const auto& firstNameListOf(FirstNameList list) {
  return list == FirstNameList::female ? FemaleFirstNameList : MaleFirstNameList;
}

/// The eleven draws of a record from `source`, in their fixed order, and the lookups of its
/// texts; the first name comes from `list`. The order is part of what a seed means: changing it
/// changes every seeded record.
template <typename Source>
PersonalRecord drawRecordFields(Source& source, FirstNameList list, std::uint64_t id) {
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
  const CityRow& city = CityList.at(cityRow);
  return PersonalRecord{
      .id = id,
      .sex = list,
      .firstName = firstNameListOf(list).at(firstNamePosition),
      .surname = SurnameList.at(surnamePosition),
      .houseNumber = houseNumber,
      .street = StreetList.at(streetPosition),
      .cityLine = city.cityLine,
      .areaCode = city.areaCode,
      .exchange = exchange,
      .lineNumber = lineNumber,
      .birthMonth = birthMonth,
      .birthDay = birthDay,
      .birthYear = birthYear,
      .cardNumber = CardNumberList.at(cardPosition),
  };
}

/// An identity from `source`: when `sex` is not given, it is drawn first (male or female
/// evenly), as a draw of its own before the record's eleven.
template <typename Source>
PersonalRecord drawIdentityFrom(Source& source, std::optional<FirstNameList> sex,
                                std::uint64_t id) {
  // The drawn 0 or 1 is the list itself.
  static_assert(static_cast<int>(FirstNameList::male) == record_draws::sexRange.lowest() &&
                static_cast<int>(FirstNameList::female) == record_draws::sexRange.highest());
  const FirstNameList list =
      sex ? *sex : static_cast<FirstNameList>(record_draws::draw(source, record_draws::sexRange));
  return drawRecordFields(source, list, id);
}

/// Identity `ordinal` of `seed`: drawn from a source that depends on the two alone, so that
/// any identity of a seed is the same however it is reached, alone or after any others. Its
/// `id` is `ordinal`.
inline PersonalRecord identityAt(std::uint64_t seed, std::uint64_t ordinal,
                                 std::optional<FirstNameList> sex) {
  IdentitySource source(seed, ordinal);
  return drawIdentityFrom(source, sex, ordinal);
}

/// Makes up the records of the interactive program, one each time it is asked. Without a
/// seed, it reseeds its random source from a reading of the clock before every record; with
/// one, its k-th record is identity k of that seed (identityAt), and it reads no clock.
/// `Source` offers RandomSource's reseed and nextUniform; `Clock` is callable and gives
/// seconds since midnight, as `timeOfDaySeconds` does.
template <typename Source, typename ClockType>
class BasicRecordGenerator {
 public:
  using Clock = ClockType;

  /// Reseeds every record with a reading of `clock` and owns `source` for the
  /// whole of its life. Precondition: `clock` is callable.
  explicit BasicRecordGenerator(Clock clock = timeOfDaySeconds, Source source = Source{})
      : clock_(std::move(clock)), source_(std::move(source)) {}

  /// Gives identity 1, 2, 3, ... of `seed` in turn, and never reads a clock.
  static BasicRecordGenerator seeded(std::uint64_t seed) {
    BasicRecordGenerator generator{Clock{}};
    generator.seed_ = seed;
    return generator;
  }

  /// A new record whose first name comes from `list`. Every field is set.
  PersonalRecord drawRecord(FirstNameList list) { return drawIdentity(list); }

  /// A new record; when `sex` is not given, it is drawn (male or female evenly) as a draw of
  /// its own, before the record's eleven.
  PersonalRecord drawIdentity(std::optional<FirstNameList> sex) {
    ++drawn_;
    if (seed_) return identityAt(*seed_, drawn_, sex);
    source_.reseed(static_cast<double>(clock_()));
    return drawIdentityFrom(source_, sex, drawn_);
  }

 private:
  Clock clock_;
  std::optional<std::uint64_t> seed_;
  std::uint64_t drawn_ = 0;  // records drawn so far
  Source source_;
};

/// The generator of the interactive program, whose tests bring clocks of their own.
using RecordGenerator = BasicRecordGenerator<RandomSource, std::function<float()>>;

}  // namespace vorlix
