#pragma once

#include <cstdint>
#include <string_view>

#include "generator/data_set.h"
#include "generator/uuid.h"

namespace vorlix {

/// Which list a record's first name is taken from, and so the identity's sex.
enum class FirstNameList { male, female };

/// One made-up identity: what the record screen shows, and every field a batch writes is read
/// from it. The text fields refer to constant list entries or table rows, which live for the
/// whole run, so a record is a plain value: copying it copies the identity. Built with
/// designated initialisers, so two fields of the same type cannot change places unnoticed.
///
/// The members up to `cardNumber` are the interactive program's record, and keep their meaning
/// in every data set but where their comments say otherwise for us; those after them are what
/// the us set and the later fields add, at their defaults in a classic record but for `uuid`.
struct PersonalRecord {
  std::uint64_t id = 0;                     ///< The identity's ordinal, counted from 1.
  FirstNameList sex = FirstNameList::male;  ///< The list `firstName` comes from.
  std::string_view firstName;               ///< An entry of the chosen first-name list.
  std::string_view surname;                 ///< An entry of `SurnameList`.
  std::int16_t houseNumber = 0;             ///< 100..3099; us: 1..19999.
  std::string_view street;                  ///< An entry of `StreetList`; us: "Oak Ave".
  /// City, state and ZIP code of a `CityList` row; us: of a place row, in the same form
  /// "City, ST 12345", so splitCityLine takes either apart.
  std::string_view cityLine;
  std::string_view areaCode;    ///< "(ddd)", from the same row as `cityLine`.
  std::int16_t exchange = 0;    ///< 99..999; us: 555.
  std::int16_t lineNumber = 0;  ///< 999..9999; us: 100..199, written 0100..0199.
  std::int16_t birthMonth = 0;  ///< 1..12.
  std::int16_t birthDay = 0;    ///< 1..28, so the date exists in every month; us: 1..31.
  std::int16_t birthYear = 0;   ///< 60..84, a two-digit year; us: 00..99.
  std::string_view cardNumber;  ///< An entry of `CardNumberList`; us: empty.

  DataSet dataSet = DataSet::classic;  ///< The set the identity is drawn from.
  /// The century of the year of birth: the full year is birthCentury * 100 + birthYear (19 for
  /// classic's 1960..1984; us: 19 or 20, 1940..2006).
  std::int16_t birthCentury = 19;
  /// The digits the line number is written with, zeros in front: 0 writes it as it is
  /// (classic's 999 is "999"), 4 as four digits (us: "0123").
  std::int8_t lineNumberDigits = 0;
  /// us: the county of the place row, and its latitude and longitude as GeoNames writes them
  /// ("47.6062", "-122.3321"); empty for classic.
  std::string_view county{};
  std::string_view latitude{};
  std::string_view longitude{};
  /// us: the card number's 16 digits (cardNumberAt), written by putCardNumber; 0 for classic,
  /// whose card is the text `cardNumber`.
  std::uint64_t cardValue = 0;
  /// A version-4 UUID from the identity's own two draws (Draw::uuidHigh, Draw::uuidLow), in
  /// every set; zero when not drawn, and in the unseeded records of the interactive program.
  Uuid uuid{};

  friend bool operator==(const PersonalRecord&, const PersonalRecord&) = default;
};

}  // namespace vorlix
