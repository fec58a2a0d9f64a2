#include "generator/record_generator.h"

#include <cassert>
#include <utility>

#include "generator/lookup_lists.h"
#include "generator/record_ranges.h"

namespace vorlix {
namespace {

std::int16_t draw(RandomSource& source, Range range) {
  return drawWhole(source, range.span, range.base);
}

// A position in `list`, counted from 1.
template <typename List>
int drawPosition(RandomSource& source, const List& list) {
  return drawWhole(source, list.rows(), 1);
}

// The first-name position is drawn before the list is chosen, so both lists
// must have the same length.
static_assert(MaleFirstNameList.rows() == FemaleFirstNameList.rows());

}  // namespace

RecordGenerator::RecordGenerator(Clock clock, RandomSource source)
    : clock_(std::move(clock)), source_(source) {
  assert(clock_);
}

PersonalRecord RecordGenerator::drawRecord(FirstNameList list) {
  source_.reseed(static_cast<double>(clock_()));

  // The eleven draws, in this fixed order.
  PersonalRecord record;
  record.houseNumber = draw(source_, houseNumberRange);
  const int firstNamePosition = drawPosition(source_, MaleFirstNameList);
  const int surnamePosition = drawPosition(source_, SurnameList);
  const int streetPosition = drawPosition(source_, StreetList);
  const int cityRow = drawPosition(source_, CityList);
  record.exchange = draw(source_, exchangeRange);
  record.lineNumber = draw(source_, lineNumberRange);
  record.birthDay = draw(source_, birthDayRange);
  record.birthMonth = draw(source_, birthMonthRange);
  record.birthYear = draw(source_, birthYearRange);
  const int cardPosition = drawPosition(source_, CardNumberList);

  record.surname = SurnameList.at(surnamePosition);
  record.street = StreetList.at(streetPosition);
  const CityRow& city = CityList.at(cityRow);
  record.cityLine = city.cityLine;
  record.areaCode = city.areaCode;
  record.cardNumber = CardNumberList.at(cardPosition);
  record.firstName = list == FirstNameList::male ? MaleFirstNameList.at(firstNamePosition)
                                                 : FemaleFirstNameList.at(firstNamePosition);
  return record;
}

}  // namespace vorlix
