#pragma once

#include <cstdint>
#include <string_view>

namespace vorlix {

/// Which list a record's first name is taken from, and so the identity's sex.
enum class FirstNameList { male, female };

/// One made-up identity: what the record screen shows, and every field a batch writes is read
/// from it. The text fields refer to constant list entries, which live for the whole run, so a
/// record is a plain value: copying it copies the identity. Built with designated initialisers,
/// so two fields of the same type cannot change places unnoticed.
struct PersonalRecord {
  std::uint64_t id = 0;                     ///< The identity's ordinal, counted from 1.
  FirstNameList sex = FirstNameList::male;  ///< The list `firstName` comes from.
  std::string_view firstName;               ///< An entry of the chosen first-name list.
  std::string_view surname;                 ///< An entry of `SurnameList`.
  std::int16_t houseNumber = 0;             ///< 100..3099.
  std::string_view street;                  ///< An entry of `StreetList`.
  std::string_view cityLine;                ///< City, state and ZIP code of a `CityList` row.
  std::string_view areaCode;                ///< "(ddd)", from the same row as `cityLine`.
  std::int16_t exchange = 0;                ///< 99..999.
  std::int16_t lineNumber = 0;              ///< 999..9999.
  std::int16_t birthMonth = 0;              ///< 1..12.
  std::int16_t birthDay = 0;                ///< 1..28, so the date exists in every month.
  std::int16_t birthYear = 0;               ///< 60..84, a two-digit year.
  std::string_view cardNumber;              ///< An entry of `CardNumberList`.

  friend bool operator==(const PersonalRecord&, const PersonalRecord&) = default;
};

}  // namespace vorlix
