#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include "generator/data_set.h"
#include "generator/list_slots.h"
#include "generator/lookup_lists.h"
#include "generator/personal_record.h"
#include "generator/random_source.h"
#include "generator/record_ranges.h"
#include "generator/time_of_day.h"
#include "generator/uuid.h"

namespace vorlix {

/// The draws an identity is made of, in the order they are made. The sex comes first, and only
/// when no sex is given; the record's eleven follow in their fixed order, and after them the
/// draws added since, each appended so that every earlier draw keeps its place. The order is
/// part of what a seed means: changing it changes every seeded identity.
///
/// A data set gives each draw its own meaning (us_identity.h says the us set's), and a field
/// names the draws it needs by these enumerators, so that its DrawSet covers it in every set.
enum class Draw : std::uint8_t {
  sex,
  houseNumber,
  firstName,  ///< The first-name position, drawn before the list is chosen.
  surname,
  street,
  city,  ///< The CityList row, which gives both the city line and its area code.
  exchange,
  lineNumber,
  birthDay,
  birthMonth,
  birthYear,
  card,
  uuidHigh,  ///< The first 64 bits of the identity's UUID.
  uuidLow,   ///< Its last 64 bits.
  count,     ///< Not a draw: how many there are.
};
inline constexpr std::size_t drawCount = static_cast<std::size_t>(Draw::count);

/// Where draw `draw` stands in Draw's order.
constexpr std::size_t indexOf(Draw draw) { return static_cast<std::size_t>(draw); }

/// A set of draws: those that the fields a batch writes are made from.
class DrawSet {
 public:
  constexpr DrawSet() = default;
  constexpr DrawSet(std::initializer_list<Draw> draws) {
    for (const Draw draw : draws) bits_ |= bitOf(draw);
  }
  static constexpr DrawSet all() {
    DrawSet every;
    every.bits_ = (1u << drawCount) - 1;
    return every;
  }

  constexpr bool contains(Draw draw) const { return (bits_ & bitOf(draw)) != 0; }
  constexpr DrawSet operator|(DrawSet other) const {
    DrawSet both;
    both.bits_ = bits_ | other.bits_;
    return both;
  }
  friend constexpr bool operator==(DrawSet, DrawSet) = default;

 private:
  static constexpr std::uint32_t bitOf(Draw draw) { return 1u << static_cast<unsigned>(draw); }
  std::uint32_t bits_ = 0;
};

/// The first-name position is drawn before the list is chosen, so both lists must have the same
/// length.
static_assert(MaleFirstNameList.rows() == FemaleFirstNameList.rows());

/// What a whole-number draw gives, for the draw it belongs to.
struct DrawRange {
  Draw draw;
  Range range;
};

/// The draws whose value is a whole number of a range, which are the interactive program's
/// twelve, in Draw's order: a list position counted from 1 spans its list. The UUID's draws,
/// after them, are 64 bits each.
inline constexpr std::array wholeNumberDraws{
    DrawRange{Draw::sex, Range{2, 0}},  // 0 male, 1 female
    DrawRange{Draw::houseNumber, houseNumberRange},
    DrawRange{Draw::firstName, Range{MaleFirstNameList.rows(), 1}},
    DrawRange{Draw::surname, Range{SurnameList.rows(), 1}},
    DrawRange{Draw::street, Range{StreetList.rows(), 1}},
    DrawRange{Draw::city, Range{CityList.rows(), 1}},
    DrawRange{Draw::exchange, exchangeRange},
    DrawRange{Draw::lineNumber, lineNumberRange},
    DrawRange{Draw::birthDay, birthDayRange},
    DrawRange{Draw::birthMonth, birthMonthRange},
    DrawRange{Draw::birthYear, birthYearRange},
    DrawRange{Draw::card, Range{CardNumberList.rows(), 1}},
};
/// The number of whole-number draws: the record's draws before the UUID's.
inline constexpr std::size_t wholeNumberDrawCount = wholeNumberDraws.size();

static_assert(
    [] {
      for (std::size_t at = 0; at < wholeNumberDraws.size(); ++at) {
        if (indexOf(wholeNumberDraws[at].draw) != at || wholeNumberDraws[at].range.span < 1) {
          return false;
        }
      }
      return true;
    }(),
    "every whole-number draw has its range, in Draw's order");
static_assert(wholeNumberDrawCount == indexOf(Draw::uuidHigh) &&
                  indexOf(Draw::uuidLow) + 1 == drawCount,
              "the UUID's two draws follow the whole-number ones, and are the last");

/// What each whole-number draw gives, by its place in Draw's order.
inline constexpr std::array<Range, wholeNumberDrawCount> drawRanges = [] {
  std::array<Range, wholeNumberDrawCount> ranges{};
  for (std::size_t at = 0; at < wholeNumberDrawCount; ++at) ranges[at] = wholeNumberDraws[at].range;
  return ranges;
}();

/// The drawn 0 or 1 is the list itself.
static_assert(static_cast<int>(FirstNameList::male) == drawRanges[0].lowest() &&
              static_cast<int>(FirstNameList::female) == drawRanges[0].highest());

/// The value of every whole-number draw of one identity, indexed by Draw.
using DrawnValues = std::array<int, wholeNumberDrawCount>;

/// The list that a record's first name comes from.
constexpr const auto& firstNameListOf(FirstNameList list) {
  return list == FirstNameList::female ? FemaleFirstNameList : MaleFirstNameList;
}

/// The record that the draws `values` make: its numbers, and its texts looked up in the lists,
/// the first name in the list of `sex`. Every position in `values` lies in its list. The texts
/// of varying length are views into the lists' slots (list_slots.h).
inline PersonalRecord recordFrom(const DrawnValues& values, FirstNameList sex, std::uint64_t id) {
  const auto value = [&](Draw draw) { return values[static_cast<std::size_t>(draw)]; };
  const auto number = [&](Draw draw) { return static_cast<std::int16_t>(value(draw)); };
  const CityRow& city = CityList.at(value(Draw::city));
  const int firstName = value(Draw::firstName);
  return PersonalRecord{
      .id = id,
      .sex = sex,
      .firstName = sex == FirstNameList::female ? femaleFirstNameSlots.at(firstName)
                                                : maleFirstNameSlots.at(firstName),
      .surname = surnameSlots.at(value(Draw::surname)),
      .houseNumber = number(Draw::houseNumber),
      .street = streetSlots.at(value(Draw::street)),
      .cityLine = cityLineSlots.at(value(Draw::city)),
      .areaCode = city.areaCode,
      .exchange = number(Draw::exchange),
      .lineNumber = number(Draw::lineNumber),
      .birthMonth = number(Draw::birthMonth),
      .birthDay = number(Draw::birthDay),
      .birthYear = number(Draw::birthYear),
      .cardNumber = CardNumberList.at(value(Draw::card)),
  };
}

/// The eleven draws of a record from `source`, one after the other in their fixed order, and
/// the lookups of its texts; the first name comes from `list`.
template <typename Source>
PersonalRecord drawRecordFields(Source& source, FirstNameList list, std::uint64_t id) {
  DrawnValues values{};
  for (std::size_t draw = 1; draw < wholeNumberDrawCount; ++draw) {
    values[draw] = drawWhole(source, drawRanges[draw].span, drawRanges[draw].base);
  }
  return recordFrom(values, list, id);
}

/// An identity from `source`: when `sex` is not given, it is drawn first (male or female
/// evenly), as a draw of its own before the record's eleven.
template <typename Source>
PersonalRecord drawIdentityFrom(Source& source, std::optional<FirstNameList> sex,
                                std::uint64_t id) {
  const FirstNameList list =
      sex ? *sex : static_cast<FirstNameList>(drawWhole(source, drawRanges[0].span, 0));
  return drawRecordFields(source, list, id);
}

/// The sex of an identity of `source`: `sex` when given; otherwise drawn, as the source's draw
/// 1, when `wanted` holds Draw::sex, and male when it does not.
inline FirstNameList sexOf(const IdentitySource& source, std::optional<FirstNameList> sex,
                           DrawSet wanted) {
  if (sex) return *sex;
  if (!wanted.contains(Draw::sex)) return FirstNameList::male;
  return static_cast<FirstNameList>(wholeFromUniform(source.uniform(1), drawRanges[0].span, 0));
}

/// The UUID of an identity of `source`, its draws moved on by `after` as identityAt moves
/// them; zero when `wanted` holds neither of its draws.
inline Uuid uuidOf(const IdentitySource& source, std::uint64_t after, DrawSet wanted) {
  if (!wanted.contains(Draw::uuidHigh) && !wanted.contains(Draw::uuidLow)) return Uuid{};
  return uuidFromBits(source.bits(indexOf(Draw::uuidHigh) + after),
                      source.bits(indexOf(Draw::uuidLow) + after));
}

/// Identity `ordinal` of `seed` in the classic set: drawn from a source that depends on the two
/// alone, so that any identity of a seed is the same however it is reached, alone or after any
/// others. Its `id` is `ordinal`. Only the draws in `wanted` are made; a draw left out gives the
/// lowest value of its range (the first entry of a list), and the draws that are made give what
/// they would give with every draw made.
inline PersonalRecord identityAt(std::uint64_t seed, std::uint64_t ordinal,
                                 std::optional<FirstNameList> sex,
                                 DrawSet wanted = DrawSet::all()) {
  const IdentitySource source(seed, ordinal);
  // Draw k of Draw's order is the source's draw k, counted from 1 after the sex; without a sex
  // of its own the identity draws its sex first, as draw 1, and every other draw moves on by one.
  const std::uint64_t after = sex ? 0 : 1;
  DrawnValues values{};
  // One draw for each entry of the table of draws after the sex, each with its range as the
  // constant the table makes it: a loop over the table's places would work the range out, and
  // test for the end, at every draw (measured: a quarter of the instructions of a classic
  // identity).
  [&]<std::size_t... Place>(std::index_sequence<Place...>) {
    const auto make = [&]<std::size_t Draw>() {
      constexpr Range range = drawRanges[Draw];
      values[Draw] = wanted.contains(static_cast<vorlix::Draw>(Draw))
                         ? wholeFromUniform(source.uniform(Draw + after), range.span, range.base)
                         : range.base;
    };
    (make.template operator()<Place + 1>(), ...);
  }
  (std::make_index_sequence<wholeNumberDrawCount - 1>{});
  PersonalRecord record = recordFrom(values, sexOf(source, sex, wanted), ordinal);
  record.uuid = uuidOf(source, after, wanted);
  return record;
}

/// Identity `ordinal` of `seed` in the us set (us_identity.h says what each draw means there);
/// as identityAt for classic, only the draws in `wanted` are made: a draw left out gives the
/// first row of its table (or, for the card, 0), and those made give what they would give
/// with every draw made. Defined in us_identity.cpp.
PersonalRecord usIdentityAt(std::uint64_t seed, std::uint64_t ordinal,
                            std::optional<FirstNameList> sex, DrawSet wanted = DrawSet::all());

/// Identity `ordinal` of `seed` in `set`: identityAt above for classic, usIdentityAt for us.
/// The same seed, ordinal and sex give the same draws in each set, each set reading them its
/// own way. Inline, so that a classic batch pays one comparison for the choice of set.
inline PersonalRecord identityAt(std::uint64_t seed, std::uint64_t ordinal,
                                 std::optional<FirstNameList> sex, DrawSet wanted, DataSet set) {
  return set == DataSet::us ? usIdentityAt(seed, ordinal, sex, wanted)
                            : identityAt(seed, ordinal, sex, wanted);
}

/// Makes up the records of the interactive program, one each time it is asked. Without a
/// seed, it reseeds its random source from a reading of the clock before every record; with
/// one, its k-th record is identity k of that seed (identityAt), and it reads no clock.
/// `Source` offers RandomSource's reseed and nextUniform; `Clock` gives seconds since midnight
/// when called, as `timeOfDaySeconds` does, and is called only without a seed.
template <typename Source, typename ClockType>
class BasicRecordGenerator {
 public:
  using Clock = ClockType;

  /// Reseeds every record with a reading of `clock` and owns `source` for the
  /// whole of its life.
  explicit BasicRecordGenerator(Clock clock = timeOfDaySeconds, Source source = Source{})
      : clock_(std::move(clock)), source_(std::move(source)) {}

  /// Gives identity 1, 2, 3, ... of `seed` in turn, and never reads a clock: it holds an empty
  /// one.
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
