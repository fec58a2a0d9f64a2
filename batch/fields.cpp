#include "batch/fields.h"

#include <charconv>
#include <cstring>

#include "console/put_bytes.h"
#include "console/quoting.h"
#include "generator/city_parts.h"
#include "generator/lookup_lists.h"

namespace vorlix {
namespace {

char* putDecimal(char* to, std::uint64_t value) {
  // 20 digits hold every 64-bit value.
  return std::to_chars(to, to + 20, value).ptr;
}

// Two digits, with a leading zero below 10. Precondition: 0 <= value <= 99.
char* putTwoDigits(char* to, int value) {
  *to++ = static_cast<char>('0' + value / 10);
  *to++ = static_cast<char>('0' + value % 10);
  return to;
}

// A name as the local part of an address holds it: in lower case.
char* putLowerCase(char* to, std::string_view name) {
  for (const char c : name) *to++ = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 'a' - 'A') : c;
  return to;
}

// An address built from the names is valid only if they hold letters alone.
template <typename List>
constexpr bool lettersOnly(const List& list) {
  for (int k = 1; k <= list.rows(); ++k) {
    for (const char c : list.at(k)) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
  }
  return true;
}
static_assert(lettersOnly(MaleFirstNameList) && lettersOnly(FemaleFirstNameList) &&
              lettersOnly(SurnameList));

}  // namespace

namespace field_values {

char* id(char* to, const PersonalRecord& r) { return putDecimal(to, r.id); }

char* firstName(char* to, const PersonalRecord& r) { return put(to, r.firstName); }

char* lastName(char* to, const PersonalRecord& r) { return put(to, r.surname); }

char* sex(char* to, const PersonalRecord& r) {
  return put(to, r.sex == FirstNameList::female ? "female" : "male");
}

// The id makes the address unique within a batch; example.com is reserved for examples (RFC
// 2606), so no message sent to it reaches anyone.
char* email(char* to, const PersonalRecord& r) {
  to = putLowerCase(to, r.firstName);
  *to++ = '.';
  to = putLowerCase(to, r.surname);
  *to++ = '.';
  to = putDecimal(to, r.id);
  return put(to, "@example.com");
}

char* street(char* to, const PersonalRecord& r) {
  to = putDecimal(to, static_cast<std::uint64_t>(r.houseNumber));
  *to++ = ' ';
  return put(to, r.street);
}

char* city(char* to, const PersonalRecord& r) { return put(to, splitCityLine(r.cityLine).city); }

char* state(char* to, const PersonalRecord& r) { return put(to, splitCityLine(r.cityLine).state); }

char* zip(char* to, const PersonalRecord& r) { return put(to, splitCityLine(r.cityLine).zip); }

char* phone(char* to, const PersonalRecord& r) {
  to = put(to, r.areaCode);
  *to++ = ' ';
  to = putDecimal(to, static_cast<std::uint64_t>(r.exchange));
  *to++ = '-';
  return putDecimal(to, static_cast<std::uint64_t>(r.lineNumber));
}

// The record's two-digit year is of the 1900s.
char* birthDate(char* to, const PersonalRecord& r) {
  to = put(to, "19");
  to = putTwoDigits(to, r.birthYear);
  *to++ = '-';
  to = putTwoDigits(to, r.birthMonth);
  *to++ = '-';
  return putTwoDigits(to, r.birthDay);
}

// The list's entries start with the blank that separates them from their label on the screen.
char* cardNumber(char* to, const PersonalRecord& r) {
  std::string_view digits = r.cardNumber;
  if (digits.starts_with(' ')) digits.remove_prefix(1);
  return put(to, digits);
}

}  // namespace field_values

FieldSelection FieldSelection::defaults() {
  FieldSelection selection;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (fields[index].byDefault) selection.add(index);
  }
  return selection;
}

void FieldSelection::add(std::size_t index) {
  indexes_[size_++] = static_cast<std::uint8_t>(index);
}

bool FieldSelection::contains(std::size_t index) const {
  return std::find(begin(), end(), index) != end();
}

std::variant<FieldSelection, std::string> parseFieldList(std::string_view list) {
  FieldSelection selection;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = list.find(',', from);
    const std::string_view name = list.substr(from, comma - from);
    if (name.empty()) {
      return "invalid field list " + quote(list) + ": " +
             (list.empty() ? std::string("it names no field") : "an empty field name");
    }
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [&](const Field& field) { return field.name == name; });
    if (found == fields.end()) {
      return "unknown field " + quote(name) + "; the fields are: " + fieldNames();
    }
    const auto index = static_cast<std::size_t>(found - fields.begin());
    if (selection.contains(index)) return "field " + quote(name) + " is named twice";
    selection.add(index);
    if (comma == std::string_view::npos) return selection;
    from = comma + 1;
  }
}

std::string fieldNames() {
  std::string names;
  for (const Field& field : fields) {
    if (!names.empty()) names += ", ";
    names += field.name;
  }
  return names;
}

}  // namespace vorlix
