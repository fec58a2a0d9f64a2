#pragma once

// Identities of the us data set: every text a row of a table drawn from public records
// (generator/data/us, embedded as generator/us_tables.h), every weighted draw one alias draw.
//
// What each draw of Draw's order means in the us set; a field's DrawSet names the same draws
// in both sets:
//   sex          the sex, as in classic
//   houseNumber  the HouseNumbers row: 1 to 19999, small ones commonest
//   firstName    the row of the first-name table of the identity's sex
//   surname      the Surnames row
//   street       the Streets row: "Oak Ave", name and suffix in one
//   city         the Places row: city line, area code, county, latitude and longitude together
//   exchange     no draw: the exchange is 555, kept for fiction with the lines below
//   lineNumber   the line number, 0100 to 0199, each as likely
//   birthDay, birthMonth   no draw: the date is one row (below)
//   birthYear    the BirthDates row: the whole date, a year weighted by its births
//   card         no draw: the card number comes from the ordinal (card_number.h)
//   uuidHigh, uuidLow      the UUID, as in classic

#include <cstdint>
#include <optional>

#include "generator/personal_record.h"
#include "generator/record_generator.h"
#include "generator/record_ranges.h"
#include "generator/us_tables.h"

namespace vorlix {

/// The us set's line numbers, 0100 to 0199: with the exchange 555, the numbers that the North
/// American Numbering Plan keeps for fiction.
inline constexpr Range usLineNumberRange{100, 100};
inline constexpr std::int16_t usExchange = 555;
inline constexpr std::int8_t usLineNumberDigits = 4;

// usIdentityAt, identity k of a seed in the us set, is declared in record_generator.h beside
// identityAt, and defined in us_identity.cpp.

/// The parts of place row `row` as a record holds them, for the record and for tests.
struct PlaceRow {
  std::string_view cityLine;  ///< "Seattle, WA 98109"
  std::string_view areaCode;  ///< "(206)"
  std::string_view county;
  std::string_view latitude;
  std::string_view longitude;
};
PlaceRow placeRow(std::uint32_t row);

}  // namespace vorlix
