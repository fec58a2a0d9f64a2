#pragma once

// The fields a batch can write: one table, from which every format takes its header, its JSON
// keys and its SQL columns, the command line its --fields names and --help its list. Each row
// also says, as facts the compiler works out from the lists and tables of each data set, which
// draws its value is made from, which bytes the value can hold and how long it can be, so that
// a batch makes only the draws it writes and a format escapes only a field that can need it. A
// field that a data set has no values for, such as a classic county, is one whose longest value
// there is 0. Adding a field is adding its row here, and its draw to the generator if it needs a
// new one.

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include "batch/byte_set.h"
#include "generator/card_number.h"
#include "generator/city_parts.h"
#include "generator/data_set.h"
#include "generator/list_slots.h"
#include "generator/lookup_lists.h"
#include "generator/personal_record.h"
#include "generator/record_generator.h"
#include "generator/us_identity.h"
#include "generator/us_tables.h"
#include "generator/uuid.h"

namespace vorlix {

/// What a field's value is, which decides how JSON and SQL write it.
enum class FieldKind {
  text,     ///< A string in JSON, a quoted literal in SQL.
  integer,  ///< A bare number in JSON and SQL.
  decimal,  ///< A bare number with a decimal point in JSON and SQL, as its source writes it.
  date,     ///< "YYYY-MM-DD": a string in JSON, a DATE literal in SQL.
};

/// What a field's values can be in one data set.
struct ValueFacts {
  ByteSet bytes;            ///< Every byte its values can hold.
  std::size_t longest = 0;  ///< The most bytes a value takes; 0 where the set has no values.
};

/// A field's facts in each data set, in the order of `dataSets`.
using FactsOfEachSet = std::array<ValueFacts, dataSets.size()>;

/// The same facts in every data set.
constexpr FactsOfEachSet inEverySet(ByteSet bytes, std::size_t longest) {
  FactsOfEachSet facts{};
  facts.fill(ValueFacts{bytes, longest});
  return facts;
}

/// The place of `set` among `dataSets`.
constexpr std::size_t placeOf(DataSet set) { return static_cast<std::size_t>(set); }
static_assert(dataSets[placeOf(DataSet::classic)].set == DataSet::classic &&
              dataSets[placeOf(DataSet::us)].set == DataSet::us);

/// One field of a batch.
struct Field {
  std::string_view name;   ///< Its name: the CSV and TSV header, JSON key, SQL column, --fields.
  std::string_view holds;  ///< What it holds, as --help says it.
  FieldKind kind;
  std::string_view sqlColumn;  ///< Its column's type and constraints, for SQLite and PostgreSQL.
  bool byDefault;              ///< Written when --fields is not given.
  DrawSet draws;               ///< The draws its value is made from.
  FactsOfEachSet values;       ///< What its values can be in each data set.
  /// Writes the value of `record` at `to`, which has room for the longest value of the
  /// record's set; returns its end.
  char* (*write)(char* to, const PersonalRecord& record);
  /// What the manual page says of it under FIELDS, in the markup that tools/make_docs turns
  /// into roff (tools/docs.h).
  std::string_view manual;

  /// Its facts in `set`.
  constexpr const ValueFacts& in(DataSet set) const { return values[placeOf(set)]; }
  /// Whether `set` has values for it.
  constexpr bool isIn(DataSet set) const { return in(set).longest > 0; }
};

namespace field_values {

inline constexpr ByteSet digits = ByteSet::range('0', '9');
inline constexpr ByteSet capitals = ByteSet::range('A', 'Z');

/// The bytes of every text that `text(k)` gives for k from 1 to `rows`.
template <typename Text>
constexpr ByteSet bytesOfEach(int rows, Text text) {
  ByteSet bytes;
  for (int k = 1; k <= rows; ++k) bytes = bytes | ByteSet::of(text(k));
  return bytes;
}

/// The length of the longest text that `text(k)` gives for k from 1 to `rows`.
template <typename Text>
constexpr std::size_t longestOfEach(int rows, Text text) {
  std::size_t longest = 0;
  for (int k = 1; k <= rows; ++k) longest = std::max(longest, text(k).size());
  return longest;
}

template <typename List>
constexpr ByteSet bytesOf(const List& list) {
  return bytesOfEach(list.rows(), [&](int k) { return list.at(k); });
}
template <typename List>
constexpr std::size_t longestIn(const List& list) {
  return longestOfEach(list.rows(), [&](int k) { return list.at(k); });
}

/// The facts of a column of the us tables.
template <typename Column>
constexpr ValueFacts factsOf() {
  return ValueFacts{ByteSet::of(Column::bytes), Column::longest};
}

/// The decimal digits of the largest number a value can hold.
constexpr std::size_t digitsOf(std::uint64_t largest) {
  std::size_t count = 1;
  while (largest >= 10) {
    largest /= 10;
    ++count;
  }
  return count;
}

/// An identity's ordinal fits in a signed 64-bit column.
inline constexpr std::size_t idDigits = digitsOf(std::numeric_limits<std::int64_t>::max());

// A first name may come from either list of its set.
inline constexpr ValueFacts classicFirstNames{
    bytesOf(MaleFirstNameList) | bytesOf(FemaleFirstNameList),
    std::max(longestIn(MaleFirstNameList), longestIn(FemaleFirstNameList))};
inline constexpr ValueFacts usFirstNames{
    ByteSet::of(us_tables::MaleFirstNames::Name::bytes) |
        ByteSet::of(us_tables::FemaleFirstNames::Name::bytes),
    std::max(us_tables::MaleFirstNames::Name::longest, us_tables::FemaleFirstNames::Name::longest)};
inline constexpr ValueFacts classicSurnames{bytesOf(SurnameList), longestIn(SurnameList)};
inline constexpr ValueFacts usSurnames = factsOf<us_tables::Surnames::Name>();

constexpr char lowerCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 'a' - 'A') : c;
}
constexpr ByteSet lowerCaseOf(const ByteSet& bytes) {
  ByteSet lower;
  for (int byte = 0; byte < 256; ++byte) {
    if (bytes.contains(static_cast<unsigned char>(byte))) {
      lower = lower.with(static_cast<unsigned char>(lowerCase(static_cast<char>(byte))));
    }
  }
  return lower;
}

inline constexpr std::string_view emailDomain = "@example.com";

/// An address of names with the facts `first` and `last`.
constexpr ValueFacts emailOf(const ValueFacts& first, const ValueFacts& last) {
  return {
      lowerCaseOf(first.bytes | last.bytes) | ByteSet::of(".") | digits | ByteSet::of(emailDomain),
      first.longest + 1 + last.longest + 1 + idDigits + emailDomain.size()};
}

// The parts of the city lines of either set, which end alike in ", ST 12345", and the list's
// card numbers without the blank that separates them from their label on the screen.
constexpr std::string_view cityOf(int row) { return cityPartsOf(row).city; }
constexpr std::string_view stateOf(int row) { return cityPartsOf(row).state; }
constexpr std::string_view zipOf(int row) { return cityPartsOf(row).zip; }
constexpr std::string_view areaCodeOf(int row) { return CityList.at(row).areaCode; }
constexpr std::string_view cardDigits(std::string_view entry) {
  return entry.starts_with(' ') ? entry.substr(1) : entry;
}
constexpr std::string_view cardOf(int k) { return cardDigits(CardNumberList.at(k)); }
inline constexpr std::size_t cityLineTail = std::string_view(", ST 12345").size();

/// `text` at `to`; returns its end.
inline char* put(char* to, std::string_view text) {
  return std::copy(text.begin(), text.end(), to);
}

/// The widest copy a field makes, which the room it writes into keeps to spare.
inline constexpr std::size_t widestCopy = cityLineSlotWidth;

/// `text` at `to`, which has room for `Width` bytes: where the text is no longer, `Width` bytes
/// copied whole from where it starts, which holds that many (the text stands at the start of a
/// slot at least that wide: list_slots.h, us_tables.h), else the text alone; returns its end.
/// A copy of a size the compiler knows is a few moves, where one of the text's own length is a
/// call: measured on one processor, a million CSV identities took 127 ms of CPU time so, and
/// 149 ms with each text copied by its own length.
template <std::size_t Width>
inline char* putFromSlot(char* to, std::string_view text) {
  static_assert(Width <= widestCopy);
  if (text.size() > Width) return put(to, text);
  std::memcpy(to, text.data(), Width);
  return to + text.size();
}

/// `text`, which is `Size` bytes long, at `to`; returns its end.
template <std::size_t Size>
inline char* putExactly(char* to, std::string_view text) {
  assert(text.size() == Size);
  std::memcpy(to, text.data(), Size);
  return to + Size;
}

/// The decimal digits of `value` at `to`; returns their end. 20 digits hold every 64-bit value.
inline char* putDecimal(char* to, std::uint64_t value) {
  return std::to_chars(to, to + 20, value).ptr;
}

/// The two digits of each number from 0 to 99, leading zero kept.
inline constexpr std::array<std::array<char, 2>, 100> digitPairs = [] {
  std::array<std::array<char, 2>, 100> pairs{};
  for (int value = 0; value < 100; ++value) {
    pairs[static_cast<std::size_t>(value)] = {static_cast<char>('0' + value / 10),
                                              static_cast<char>('0' + value % 10)};
  }
  return pairs;
}();

/// The digits of each number below smallNumbers, without leading zeros, in a slot of 4 bytes:
/// a house number, an exchange or a line number is a copy of 4 bytes from a table rather than
/// a division a digit (measured: the phone and the street took a fifth of a CSV row's
/// instructions with std::to_chars).
inline constexpr std::size_t smallNumbers = 10'000;
struct SmallNumberText {
  std::array<char, 4> digits;
  std::uint8_t size;
};
inline constexpr std::array<SmallNumberText, smallNumbers> smallNumberTexts = [] {
  std::array<SmallNumberText, smallNumbers> texts{};
  for (std::size_t value = 0; value < smallNumbers; ++value) {
    std::array<char, 4> reversed{};
    std::size_t size = 0;
    for (std::size_t rest = value; size == 0 || rest > 0; rest /= 10) {
      reversed[size++] = static_cast<char>('0' + rest % 10);
    }
    for (std::size_t at = 0; at < size; ++at) texts[value].digits[at] = reversed[size - 1 - at];
    texts[value].size = static_cast<std::uint8_t>(size);
  }
  return texts;
}();

/// The decimal digits of `value` at `to`, with zeros in front to make at least `width` of them
/// (0 or 4); returns their end.
inline char* putDecimal(char* to, std::uint64_t value, int width) {
  if (value >= smallNumbers) return putDecimal(to, value);
  if (width == 4) {
    std::memcpy(to, digitPairs[value / 100].data(), 2);
    std::memcpy(to + 2, digitPairs[value % 100].data(), 2);
    return to + 4;
  }
  const SmallNumberText& text = smallNumberTexts[value];
  std::memcpy(to, text.digits.data(), text.digits.size());
  return to + text.size;
}

/// Two digits, with a leading zero below 10. Precondition: 0 <= value <= 99.
inline char* putTwoDigits(char* to, int value) {
  std::memcpy(to, digitPairs[static_cast<std::size_t>(value)].data(), 2);
  return to + 2;
}

/// `name` in lower case, as the local part of an address holds it.
inline char* putLowerCase(char* to, std::string_view name) {
  return std::transform(name.begin(), name.end(), to, lowerCase);
}

}  // namespace field_values

/// Every field, in the order --help lists them, each with how its value is written; the
/// default fields in this order are what a batch writes without --fields. Each row's facts
/// are given for classic, then for us.
inline constexpr std::array fields{
    // SQLite lets a bare BIGINT PRIMARY KEY hold NULL: only INTEGER PRIMARY KEY is kept NOT NULL
    // by itself.
    Field{"id", "the identity's ordinal, from 1", FieldKind::integer, "BIGINT NOT NULL PRIMARY KEY",
          false, DrawSet{}, inEverySet(field_values::digits, field_values::idDigits),
          [](char* to, const PersonalRecord& r) { return field_values::putDecimal(to, r.id); },
          "the identity's ordinal among those of its seed: 1, 2, 3 and so on, or from _k_ with "
          "**--first**."},
    Field{"first_name",
          "first name",
          FieldKind::text,
          "TEXT NOT NULL",
          true,
          DrawSet{Draw::sex, Draw::firstName},
          {field_values::classicFirstNames, field_values::usFirstNames},
          [](char* to, const PersonalRecord& r) {
            return field_values::putFromSlot<nameSlotWidth>(to, r.firstName);
          },
          "the first name, from the male or the female list, or in **us** from the first names "
          "of the sex's own, by how many children were given each."},
    Field{"last_name",
          "surname",
          FieldKind::text,
          "TEXT NOT NULL",
          true,
          DrawSet{Draw::surname},
          {field_values::classicSurnames, field_values::usSurnames},
          [](char* to, const PersonalRecord& r) {
            return field_values::putFromSlot<nameSlotWidth>(to, r.surname);
          },
          "the surname."},
    Field{"sex", "male or female", FieldKind::text, "TEXT NOT NULL", true, DrawSet{Draw::sex},
          inEverySet(ByteSet::of("malefemale"), std::string_view("female").size()),
          [](char* to, const PersonalRecord& r) {
            return field_values::put(to, r.sex == FirstNameList::female ? "female" : "male");
          },
          "**male** or **female**: the list that the first name came from."},
    // The id makes the address unique within a batch; example.com is kept for examples (RFC
    // 2606), so no message sent to it reaches anyone.
    Field{"email",
          "first.last.id@example.com, unique in a batch",
          FieldKind::text,
          "TEXT NOT NULL",
          false,
          DrawSet{Draw::sex, Draw::firstName, Draw::surname},
          {field_values::emailOf(field_values::classicFirstNames, field_values::classicSurnames),
           field_values::emailOf(field_values::usFirstNames, field_values::usSurnames)},
          [](char* to, const PersonalRecord& r) {
            to = field_values::putLowerCase(to, r.firstName);
            *to++ = '.';
            to = field_values::putLowerCase(to, r.surname);
            *to++ = '.';
            to = field_values::putDecimal(to, r.id);
            return field_values::put(to, field_values::emailDomain);
          },
          "an address made of the first name, the surname and the **id**, as in "
          "\"**martha.clark.1@example.com**\": unique in a batch, and in the domain "
          "**example.com**, which is kept for examples and takes no mail."},
    Field{"street",
          "house number and street",
          FieldKind::text,
          "TEXT NOT NULL",
          true,
          DrawSet{Draw::houseNumber, Draw::street},
          {ValueFacts{field_values::digits | ByteSet::of(" ") | field_values::bytesOf(StreetList),
                      field_values::digitsOf(houseNumberRange.highest()) + 1 +
                          field_values::longestIn(StreetList)},
           ValueFacts{field_values::digits | ByteSet::of(" ") |
                          ByteSet::of(us_tables::Streets::Street::bytes),
                      field_values::digitsOf(us_tables::HouseNumbers::Number::highest) + 1 +
                          us_tables::Streets::Street::longest}},
          [](char* to, const PersonalRecord& r) {
            to = field_values::putDecimal(to, static_cast<std::uint64_t>(r.houseNumber), 0);
            *to++ = ' ';
            return field_values::putFromSlot<nameSlotWidth>(to, r.street);
          },
          "the house number, a blank and the street, as in \"**332 Lincoln Rd.**\"; in **us** "
          "the numbers run from 1 and small ones are the commonest, as in \"**418 Oak Ave**\"."},
    Field{"city",
          "city",
          FieldKind::text,
          "TEXT NOT NULL",
          true,
          DrawSet{Draw::city},
          {ValueFacts{field_values::bytesOfEach(CityList.rows(), field_values::cityOf),
                      field_values::longestOfEach(CityList.rows(), field_values::cityOf)},
           ValueFacts{ByteSet::of(us_tables::Places::CityLine::bytes),
                      us_tables::Places::CityLine::longest - field_values::cityLineTail}},
          [](char* to, const PersonalRecord& r) {
            return field_values::putFromSlot<cityLineSlotWidth>(to, splitCityLine(r.cityLine).city);
          },
          "the city, as in \"**Missoula**\"; in **us** the place of the ZIP code."},
    Field{"state",
          "two-letter state",
          FieldKind::text,
          "TEXT NOT NULL",
          true,
          DrawSet{Draw::city},
          {ValueFacts{field_values::bytesOfEach(CityList.rows(), field_values::stateOf),
                      field_values::longestOfEach(CityList.rows(), field_values::stateOf)},
           ValueFacts{field_values::capitals, 2}},
          [](char* to, const PersonalRecord& r) {
            return field_values::putExactly<2>(to, splitCityLine(r.cityLine).state);
          },
          "the state's two-letter code, as in \"**MT**\"."},
    Field{"zip",
          "five-digit ZIP code, leading zeros kept",
          FieldKind::text,
          "TEXT NOT NULL",
          true,
          DrawSet{Draw::city},
          {ValueFacts{field_values::bytesOfEach(CityList.rows(), field_values::zipOf),
                      field_values::longestOfEach(CityList.rows(), field_values::zipOf)},
           ValueFacts{field_values::digits, 5}},
          [](char* to, const PersonalRecord& r) {
            return field_values::putExactly<5>(to, splitCityLine(r.cityLine).zip);
          },
          "the city's five-digit ZIP code, as in \"**59807**\" or \"**01581**\", its leading "
          "zeros kept."},
    Field{"phone",
          "the city's area code, exchange and number: \"(206) 388-7441\"",
          FieldKind::text,
          "TEXT NOT NULL",
          true,
          DrawSet{Draw::city, Draw::exchange, Draw::lineNumber},
          {ValueFacts{field_values::bytesOfEach(CityList.rows(), field_values::areaCodeOf) |
                          ByteSet::of(" -") | field_values::digits,
                      field_values::longestOfEach(CityList.rows(), field_values::areaCodeOf) + 1 +
                          field_values::digitsOf(exchangeRange.highest()) + 1 +
                          field_values::digitsOf(lineNumberRange.highest())},
           ValueFacts{ByteSet::of(us_tables::Places::AreaCode::bytes) | ByteSet::of(" -") |
                          field_values::digits,
                      us_tables::Places::AreaCode::longest + 1 +
                          field_values::digitsOf(usExchange) + 1 + usLineNumberDigits}},
          [](char* to, const PersonalRecord& r) {
            to = field_values::putExactly<5>(to, r.areaCode);
            *to++ = ' ';
            to = field_values::putDecimal(to, static_cast<std::uint64_t>(r.exchange), 0);
            *to++ = '-';
            return field_values::putDecimal(to, static_cast<std::uint64_t>(r.lineNumber),
                                            r.lineNumberDigits);
          },
          "the area code of that same city, the exchange and the number, as in "
          "\"**(406) 395-8444**\"; in **us** an area code that serves the place, with a number "
          "from **555-0100** to **555-0199**, the numbers kept for fiction, as in "
          "\"**(406) 555-0123**\"."},
    // The record's year is its century's: the 1900s for classic, either for us.
    Field{
        "birth_date", "date of birth: classic 1960 to 1984, us 1940 to 2006", FieldKind::date,
        "DATE NOT NULL", true, DrawSet{Draw::birthYear, Draw::birthMonth, Draw::birthDay},
        inEverySet(field_values::digits | ByteSet::of("-"), std::string_view("YYYY-MM-DD").size()),
        [](char* to, const PersonalRecord& r) {
          to = field_values::putTwoDigits(to, r.birthCentury);
          to = field_values::putTwoDigits(to, r.birthYear);
          *to++ = '-';
          to = field_values::putTwoDigits(to, r.birthMonth);
          *to++ = '-';
          return field_values::putTwoDigits(to, r.birthDay);
        },
        "the date of birth in ISO 8601 form, as in \"**1967-03-20**\": in **classic** from 1960 "
        "to 1984, the record's two-digit year taken to be of the 1900s, and the day at most "
        "28; in **us** any real date from 1940 to 2006, each year as likely as its births."},
    Field{"card_number",
          "16 digits in fours, of no real account",
          FieldKind::text,
          "TEXT NOT NULL",
          true,
          DrawSet{Draw::card},
          {ValueFacts{field_values::bytesOfEach(CardNumberList.rows(), field_values::cardOf),
                      field_values::longestOfEach(CardNumberList.rows(), field_values::cardOf)},
           ValueFacts{field_values::digits | ByteSet::of(" "), cardNumberTextSize}},
          [](char* to, const PersonalRecord& r) {
            return r.cardValue != 0 ? putCardNumber(to, r.cardValue)
                                    : field_values::putExactly<cardNumberTextSize>(
                                          to, field_values::cardDigits(r.cardNumber));
          },
          "the card number, as in \"**0044 3487 4399 1753**\", which belongs to no real "
          "account; in **us** 16 digits under Visa's **4** or Mastercard's **51** to **55**, "
          "never the same twice among a seed's identities and failing the Luhn check that every "
          "real card passes."},
    Field{"county",
          "the ZIP code's county (us only)",
          FieldKind::text,
          "TEXT NOT NULL",
          false,
          DrawSet{Draw::city},
          {ValueFacts{}, field_values::factsOf<us_tables::Places::County>()},
          [](char* to, const PersonalRecord& r) { return field_values::put(to, r.county); },
          "the county of the ZIP code, as GeoNames names it, as in \"**Missoula**\"; only in "
          "**us**."},
    Field{"latitude",
          "the ZIP code's latitude, in degrees (us only)",
          FieldKind::decimal,
          "DOUBLE PRECISION NOT NULL",
          false,
          DrawSet{Draw::city},
          {ValueFacts{}, field_values::factsOf<us_tables::Places::Latitude>()},
          [](char* to, const PersonalRecord& r) { return field_values::put(to, r.latitude); },
          "the latitude of the ZIP code in degrees north, as GeoNames gives it, as in "
          "\"**46.8721**\"; a bare number in **json** and **sql**; only in **us**."},
    Field{"longitude",
          "the ZIP code's longitude, in degrees (us only)",
          FieldKind::decimal,
          "DOUBLE PRECISION NOT NULL",
          false,
          DrawSet{Draw::city},
          {ValueFacts{}, field_values::factsOf<us_tables::Places::Longitude>()},
          [](char* to, const PersonalRecord& r) { return field_values::put(to, r.longitude); },
          "the longitude of the ZIP code in degrees east, as GeoNames gives it, negative in "
          "the west, as in \"**-113.9940**\"; a bare number in **json** and **sql**; only in "
          "**us**."},
    Field{"uuid", "a version-4 UUID, the same for the same seed and id", FieldKind::text,
          "TEXT NOT NULL", false, DrawSet{Draw::uuidHigh, Draw::uuidLow},
          inEverySet(ByteSet::range('0', '9') | ByteSet::range('a', 'f') | ByteSet::of("-"),
                     uuidTextSize),
          [](char* to, const PersonalRecord& r) { return putUuid(to, r.uuid); },
          "a UUID in the layout of version 4 (RFC 9562), in lower case, as in "
          "\"**0f8e3a1c-5b2d-4e7f-9a6b-c4d2e1f0a9b8**\", made from the identity's own draws: the "
          "same for the same seed and **id**, and unique in practice."},
};

/// The longest value of any field in any set.
inline constexpr std::size_t longestValue = [] {
  std::size_t longest = 0;
  for (const Field& field : fields) {
    for (const ValueFacts& facts : field.values) longest = std::max(longest, facts.longest);
  }
  return longest;
}();

/// Which fields a batch writes, in the order it writes them, by their places in a table of
/// fields (`fields` unless told otherwise); no field twice.
class FieldSelection {
 public:
  /// The default fields, in table order.
  static FieldSelection defaults();

  /// Adds the field at `index` of the table. Precondition: there is room and it is not in yet.
  void add(std::size_t index);

  std::size_t size() const { return size_; }
  /// The place in the table of the field written `at`-th.
  std::size_t operator[](std::size_t at) const { return indexes_[at]; }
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

/// The names of the data sets that have values for `field`, as a list: "us".
std::string setsOf(const Field& field, std::string_view conjunction);

}  // namespace vorlix
