#pragma once

// The fields a batch can write: one table, from which every format takes its header, its JSON
// keys and its SQL columns, the command line its --fields names and --help its list. Adding a
// field is adding a row here.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "generator/personal_record.h"

namespace vorlix {

/// What a field's value is, which decides how JSON and SQL write it.
enum class FieldKind {
  text,     ///< A string in JSON, a quoted literal in SQL.
  integer,  ///< A bare number in JSON and SQL.
  date,     ///< "YYYY-MM-DD": a string in JSON, a DATE literal in SQL.
};

/// The longest value any field writes, in bytes, before a format escapes it.
inline constexpr std::size_t maxValueSize = 64;

/// One field of a batch.
struct Field {
  std::string_view name;   ///< Its name: the CSV and TSV header, JSON key, SQL column, --fields.
  std::string_view holds;  ///< What it holds, as --help says it.
  FieldKind kind;
  std::string_view sqlColumn;  ///< Its column's type and constraints, for SQLite and PostgreSQL.
  bool byDefault;              ///< Written when --fields is not given.
  /// Writes the value of `record` at `to`, at most maxValueSize bytes; returns its end.
  char* (*write)(char* to, const PersonalRecord& record);
};

namespace field_values {
char* id(char* to, const PersonalRecord& r);
char* firstName(char* to, const PersonalRecord& r);
char* lastName(char* to, const PersonalRecord& r);
char* sex(char* to, const PersonalRecord& r);
char* email(char* to, const PersonalRecord& r);
char* street(char* to, const PersonalRecord& r);
char* city(char* to, const PersonalRecord& r);
char* state(char* to, const PersonalRecord& r);
char* zip(char* to, const PersonalRecord& r);
char* phone(char* to, const PersonalRecord& r);
char* birthDate(char* to, const PersonalRecord& r);
char* cardNumber(char* to, const PersonalRecord& r);
}  // namespace field_values

/// Every field, in the order --help lists them; the default fields in this order are what a
/// batch writes without --fields.
inline constexpr std::array fields{
    Field{"id", "the identity's ordinal, from 1", FieldKind::integer, "BIGINT PRIMARY KEY", false,
          field_values::id},
    Field{"first_name", "first name", FieldKind::text, "TEXT NOT NULL", true,
          field_values::firstName},
    Field{"last_name", "surname", FieldKind::text, "TEXT NOT NULL", true, field_values::lastName},
    Field{"sex", "male or female", FieldKind::text, "TEXT NOT NULL", true, field_values::sex},
    Field{"email", "first.last.id@example.com, unique in a batch", FieldKind::text, "TEXT NOT NULL",
          false, field_values::email},
    Field{"street", "house number and street", FieldKind::text, "TEXT NOT NULL", true,
          field_values::street},
    Field{"city", "city", FieldKind::text, "TEXT NOT NULL", true, field_values::city},
    Field{"state", "two-letter state", FieldKind::text, "TEXT NOT NULL", true, field_values::state},
    Field{"zip", "five-digit ZIP code, leading zeros kept", FieldKind::text, "TEXT NOT NULL", true,
          field_values::zip},
    Field{"phone", "the city's area code, exchange and number: \"(206) 388-7441\"", FieldKind::text,
          "TEXT NOT NULL", true, field_values::phone},
    Field{"birth_date", "date of birth, 1960 to 1984", FieldKind::date, "DATE NOT NULL", true,
          field_values::birthDate},
    Field{"card_number", "\"0044 NNNN NNNN NNNN\", of no real account", FieldKind::text,
          "TEXT NOT NULL", true, field_values::cardNumber},
};

/// Which fields a batch writes, in the order it writes them; no field twice.
class FieldSelection {
 public:
  /// The default fields, in table order.
  static FieldSelection defaults();

  /// Adds the field at `index` in `fields`. Precondition: there is room and it is not in yet.
  void add(std::size_t index);

  std::size_t size() const { return size_; }
  const Field& operator[](std::size_t at) const { return fields[indexes_[at]]; }
  const std::uint8_t* begin() const { return indexes_.data(); }
  const std::uint8_t* end() const { return indexes_.data() + size_; }
  bool contains(std::size_t index) const;

  friend bool operator==(const FieldSelection& a, const FieldSelection& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  std::array<std::uint8_t, fields.size()> indexes_{};
  std::size_t size_ = 0;
};

/// The fields that `list` names, comma-separated, in its order; or why it cannot be used, as a
/// message: an empty name, an unknown one (the message then lists the valid ones) or one named
/// twice.
std::variant<FieldSelection, std::string> parseFieldList(std::string_view list);

/// The names of all fields, comma-separated with a blank after each comma.
std::string fieldNames();

}  // namespace vorlix
