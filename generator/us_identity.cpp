#include "generator/us_identity.h"

#include "generator/alias_draw.h"
#include "generator/card_number.h"

namespace vorlix {

using namespace us_tables;

namespace {

// The draws of one identity, at the places identityAt gives them: moved on by one after a
// drawn sex.
struct Draws {
  const IdentitySource& source;
  DrawSet wanted;
  std::uint64_t after;

  // The row of `Table` that `draw` gives, or its first row when the draw is not wanted.
  template <typename Table>
  std::uint32_t row(Draw draw) const {
    return wanted.contains(draw) ? aliasDraw<Table>(source.bits(indexOf(draw) + after)) : 0;
  }
};

}  // namespace

PlaceRow placeRow(std::uint32_t row) {
  return {textAt<Places::CityLine>(row), textAt<Places::AreaCode>(row), textAt<Places::County>(row),
          textAt<Places::Latitude>(row), textAt<Places::Longitude>(row)};
}

PersonalRecord usIdentityAt(std::uint64_t seed, std::uint64_t ordinal,
                            std::optional<FirstNameList> sex, DrawSet wanted) {
  const IdentitySource source(seed, ordinal);
  const std::uint64_t after = sex ? 0 : 1;
  const Draws draws{source, wanted, after};
  const FirstNameList list = sexOf(source, sex, wanted);
  // Every table's row first, and only then what the rows hold: the rows' reads, most of them
  // cache misses in tables of megabytes, are then under way together rather than one after
  // the other (BM_IdentityAt for us: some 160 ns against 270 when each row was read as it was
  // drawn).
  const bool female = list == FirstNameList::female;
  const std::uint32_t nameRow = female ? draws.row<FemaleFirstNames>(Draw::firstName)
                                       : draws.row<MaleFirstNames>(Draw::firstName);
  const std::uint32_t surnameRow = draws.row<Surnames>(Draw::surname);
  const std::uint32_t houseRow = draws.row<HouseNumbers>(Draw::houseNumber);
  const std::uint32_t streetRow = draws.row<Streets>(Draw::street);
  const std::uint32_t placeAt = draws.row<Places>(Draw::city);
  const std::uint32_t date = draws.row<BirthDates>(Draw::birthYear);
  const std::string_view firstName =
      female ? textAt<FemaleFirstNames::Name>(nameRow) : textAt<MaleFirstNames::Name>(nameRow);
  const PlaceRow place = placeRow(placeAt);
  const std::int16_t year = valueAt<BirthDates::Year>(date);
  const std::int16_t lineNumber =
      wanted.contains(Draw::lineNumber)
          ? wholeFromUniform(source.uniform(indexOf(Draw::lineNumber) + after),
                             usLineNumberRange.span, usLineNumberRange.base)
          : static_cast<std::int16_t>(usLineNumberRange.base);
  return PersonalRecord{
      .id = ordinal,
      .sex = list,
      .firstName = firstName,
      .surname = textAt<Surnames::Name>(surnameRow),
      .houseNumber = valueAt<HouseNumbers::Number>(houseRow),
      .street = textAt<Streets::Street>(streetRow),
      .cityLine = place.cityLine,
      .areaCode = place.areaCode,
      .exchange = usExchange,
      .lineNumber = lineNumber,
      .birthMonth = valueAt<BirthDates::Month>(date),
      .birthDay = valueAt<BirthDates::Day>(date),
      .birthYear = static_cast<std::int16_t>(year % 100),
      .cardNumber = {},
      .dataSet = DataSet::us,
      .birthCentury = static_cast<std::int16_t>(year / 100),
      .lineNumberDigits = usLineNumberDigits,
      .county = place.county,
      .latitude = place.latitude,
      .longitude = place.longitude,
      .cardValue = wanted.contains(Draw::card) ? cardNumberAt(seed, ordinal) : 0,
      .uuid = uuidOf(source, after, wanted),
  };
}

}  // namespace vorlix
