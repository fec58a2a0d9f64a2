#include "batch/fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "batch/test_writers.h"
#include "generator/record_generator.h"

namespace vorlix {
namespace {

const PersonalRecord example{
    .id = 42,
    .sex = FirstNameList::female,
    .firstName = "Stephanie",
    .surname = "McDaniels",
    .houseNumber = 100,
    .street = "Pleasant View Dr.",
    .cityLine = "Boston, MA 01581",
    .areaCode = "(617)",
    .exchange = 99,
    .lineNumber = 999,
    .birthMonth = 3,
    .birthDay = 7,
    .birthYear = 60,
    .cardNumber = " 0044 0561 0406 6280",
};

// The value as the field writes it, into room far beyond its longest, so that a value longer
// than the field says shows as a failure here rather than as a write past a buffer.
std::string valueOf(const Field& field, const PersonalRecord& record) {
  std::array<char, 4 * longestValue> room{};
  const char* end = field.write(room.data(), *test_writers::SlottedRecord(record));
  EXPECT_LE(static_cast<std::size_t>(end - room.data()), field.in(record.dataSet).longest)
      << field.name;
  return std::string(static_cast<const char*>(room.data()), end);
}

// Every header, JSON key, SQL column and --fields name comes from this table: each field's name
// is a plain identifier of its own, it says what it holds and how SQL types it, and its writer
// gives the value from the record.
TEST(FieldsTest, EveryFieldHasANameATypeAndAWriterThatGivesItsValue) {
  const std::vector<std::pair<std::string, std::string>> values = {
      {"id", "42"},
      {"first_name", "Stephanie"},
      {"last_name", "McDaniels"},
      {"sex", "female"},
      {"email", "stephanie.mcdaniels.42@example.com"},
      {"street", "100 Pleasant View Dr."},
      {"city", "Boston"},
      {"state", "MA"},
      {"zip", "01581"},
      {"phone", "(617) 99-999"},
      {"birth_date", "1960-03-07"},
      {"card_number", "0044 0561 0406 6280"},
      // What a classic record has none of is written empty; a UUID not drawn is all zeros.
      {"county", ""},
      {"latitude", ""},
      {"longitude", ""},
      {"uuid", "00000000-0000-0000-0000-000000000000"},
  };
  ASSERT_EQ(fields.size(), values.size());
  std::set<std::string_view> names;
  for (std::size_t at = 0; at < fields.size(); ++at) {
    const Field& field = fields[at];
    SCOPED_TRACE(field.name);
    EXPECT_EQ(field.name, values[at].first);
    EXPECT_TRUE(names.insert(field.name).second) << "named twice";
    for (const char c : field.name) EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_');
    EXPECT_FALSE(field.holds.empty());
    EXPECT_FALSE(field.sqlColumn.empty());
    EXPECT_EQ(field.sqlColumn.starts_with("BIGINT"), field.kind == FieldKind::integer);
    EXPECT_EQ(field.sqlColumn.starts_with("DATE"), field.kind == FieldKind::date);
    EXPECT_EQ(valueOf(field, example), values[at].second);
  }
}

// Without --fields a batch writes what it always has, in this order; id and email only when
// asked for.
// A us record's values: a phone's line number with its zeros in front, a year of the 2000s, the
// card of its number, and the place's county and coordinates as the table gives them.
TEST(FieldsTest, AUsRecordsValuesAreWrittenAsItsSetHasThem) {
  const PersonalRecord us{
      .id = 5,
      .sex = FirstNameList::male,
      .firstName = "Jayden",
      .surname = "McDonald",
      .houseNumber = 7,
      .street = "Oak Ave",
      .cityLine = "Coeur d'Alene, ID 83814",
      .areaCode = "(208)",
      .exchange = 555,
      .lineNumber = 123,
      .birthMonth = 2,
      .birthDay = 29,
      .birthYear = 4,
      .cardNumber = {},
      .dataSet = DataSet::us,
      .birthCentury = 20,
      .lineNumberDigits = 4,
      .county = "Kootenai",
      .latitude = "47.6735",
      .longitude = "-116.7812",
      .cardValue = 4'000'123'456'789'014,
      .uuid = uuidFromBits(0x0123456789abcdef, 0xfedcba9876543210),
  };
  const std::pair<std::string_view, std::string_view> values[] = {
      {"email", "jayden.mcdonald.5@example.com"},
      {"street", "7 Oak Ave"},
      {"city", "Coeur d'Alene"},
      {"state", "ID"},
      {"zip", "83814"},
      {"phone", "(208) 555-0123"},
      {"birth_date", "2004-02-29"},
      {"card_number", "4000 1234 5678 9014"},
      {"county", "Kootenai"},
      {"latitude", "47.6735"},
      {"longitude", "-116.7812"},
      {"uuid", "01234567-89ab-4def-bedc-ba9876543210"},
  };
  for (const auto& [fieldName, value] : values) {
    const std::string_view name = fieldName;  // clang 14 captures no structured binding
    SCOPED_TRACE(name);
    const auto field =
        std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == name; });
    ASSERT_NE(field, fields.end());
    EXPECT_EQ(valueOf(*field, us), value);
  }
}

// Numbers as the fields write them: without leading zeros, or with four digits at least, and
// two digits with a leading zero; the same from the tables as from their arithmetic.
TEST(FieldsTest, NumbersAreWrittenWithTheirDigitsAndNoMore) {
  const auto decimal = [](std::uint64_t value, int width) {
    std::array<char, 32> room{};
    const char* const end = field_values::putDecimal(room.data(), value, width);
    return std::string(static_cast<const char*>(room.data()), end);
  };
  const std::tuple<std::uint64_t, int, std::string> cases[] = {
      {0, 0, "0"},        {7, 0, "7"},          {99, 0, "99"},        {999, 0, "999"},
      {9'999, 0, "9999"}, {10'000, 0, "10000"}, {19'999, 0, "19999"}, {0, 4, "0000"},
      {5, 4, "0005"},     {123, 4, "0123"},     {9'999, 4, "9999"},   {12'345, 4, "12345"},
  };
  for (const auto& [value, width, text] : cases) {
    EXPECT_EQ(decimal(value, width), text) << value << " in " << width;
  }
  for (std::uint64_t value = 0; value < field_values::smallNumbers; ++value) {
    ASSERT_EQ(decimal(value, 0), std::to_string(value));
  }
  std::array<char, 2> pair{};
  for (const auto& [value, text] : {std::pair{0, "00"}, {7, "07"}, {60, "60"}, {99, "99"}}) {
    field_values::putTwoDigits(pair.data(), value);
    EXPECT_EQ(std::string_view(pair.data(), 2), text);
  }
}

// Each field is in the sets that have values for it: the us set's own only there.
TEST(FieldsTest, TheUsSetsOwnFieldsAreInItAlone) {
  for (const Field& field : fields) {
    SCOPED_TRACE(field.name);
    const bool usOnly =
        field.name == "county" || field.name == "latitude" || field.name == "longitude";
    EXPECT_TRUE(field.isIn(DataSet::us));
    EXPECT_EQ(field.isIn(DataSet::classic), !usOnly);
    EXPECT_EQ(setsOf(field, "and"), usOnly ? "us" : "classic and us");
    // A default field is in every set, so that every set writes the same columns by default.
    if (field.byDefault) {
      EXPECT_TRUE(field.isIn(DataSet::classic));
    }
  }
}

TEST(FieldsTest, TheDefaultsAreTheTenFieldsOfEveryEarlierBatch) {
  std::vector<std::string_view> names;
  for (const std::size_t index : FieldSelection::defaults()) names.push_back(fields[index].name);
  EXPECT_EQ(names,
            (std::vector<std::string_view>{"first_name", "last_name", "sex", "street", "city",
                                           "state", "zip", "phone", "birth_date", "card_number"}));
}

// The widest record that the lists and ranges allow: each value reaches its field's longest.
TEST(FieldsTest, TheWidestValuesAreAsLongAsTheirFieldsSay) {
  PersonalRecord widest = example;
  widest.id = 9'223'372'036'854'775'807;
  widest.firstName = "Guinevere";
  widest.surname = "Williamson";
  widest.houseNumber = 3099;
  widest.cityLine = "New Gloucester, ME 04260";
  widest.exchange = 999;
  widest.lineNumber = 9999;
  const std::pair<std::string_view, std::string_view> longest[] = {
      {"id", "9223372036854775807"},
      {"first_name", "Guinevere"},
      {"last_name", "Williamson"},
      {"sex", "female"},
      {"email", "guinevere.williamson.9223372036854775807@example.com"},
      {"street", "3099 Pleasant View Dr."},
      {"city", "New Gloucester"},
      {"state", "MA"},
      {"zip", "01581"},
      {"phone", "(617) 999-9999"},
      {"birth_date", "1960-03-07"},
      {"card_number", "0044 0561 0406 6280"},
      // What a classic record has none of is written empty; a UUID not drawn is all zeros.
      {"county", ""},
      {"latitude", ""},
      {"longitude", ""},
      {"uuid", "00000000-0000-0000-0000-000000000000"},
  };
  widest.cityLine = "Boston, MA 01581";
  for (const auto& [fieldName, value] : longest) {
    const std::string_view name = fieldName;
    SCOPED_TRACE(name);
    const auto field =
        std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == name; });
    ASSERT_NE(field, fields.end());
    PersonalRecord record = widest;
    if (name == "city") record.cityLine = "New Gloucester, ME 04260";
    EXPECT_EQ(valueOf(*field, record), value);
    EXPECT_EQ(field->in(DataSet::classic).longest, value.size());
  }
}

// The bytes a field says its values hold are all it ever writes: a format that trusts them to
// leave a value unescaped would otherwise write a value that breaks its syntax.
TEST(FieldsTest, EveryValueDrawnHoldsOnlyTheBytesItsFieldSays) {
  for (const std::optional<FirstNameList> sex :
       {std::optional<FirstNameList>(), std::optional(FirstNameList::male),
        std::optional(FirstNameList::female)}) {
    for (std::uint64_t k = 1; k <= 20'000; ++k) {
      const PersonalRecord record = identityAt(k % 7, k * 1'000'003, sex);
      for (const Field& field : fields) {
        for (const char c : valueOf(field, record)) {
          ASSERT_TRUE(field.in(record.dataSet).bytes.contains(static_cast<unsigned char>(c)))
              << field.name << " holds " << c << " in identity " << k;
        }
      }
    }
  }
}

// A batch makes only the draws of the fields it writes, and a value made so is the value made
// with every draw: a field whose draws leave one out would show a value of another identity.
TEST(FieldsTest, AFieldMadeFromItsOwnDrawsAloneIsTheSameValue) {
  for (const std::optional<FirstNameList> sex :
       {std::optional<FirstNameList>(), std::optional(FirstNameList::female)}) {
    for (std::uint64_t k = 1; k <= 2'000; ++k) {
      const PersonalRecord whole = identityAt(3, k, sex);
      for (const Field& field : fields) {
        ASSERT_EQ(valueOf(field, identityAt(3, k, sex, field.draws)), valueOf(field, whole))
            << field.name << ", identity " << k;
      }
    }
  }
}

std::vector<std::string_view> namesOf(const std::variant<FieldSelection, std::string>& parsed) {
  std::vector<std::string_view> names;
  if (const auto* selection = std::get_if<FieldSelection>(&parsed)) {
    for (const std::size_t index : *selection) names.push_back(fields[index].name);
  }
  return names;
}

TEST(FieldsTest, AListNamesItsFieldsInItsOwnOrder) {
  EXPECT_EQ(namesOf(parseFieldList("zip,id,last_name")),
            (std::vector<std::string_view>{"zip", "id", "last_name"}));
  EXPECT_EQ(namesOf(parseFieldList("email")), (std::vector<std::string_view>{"email"}));
  std::string all;
  for (const Field& field : fields) all += std::string(all.empty() ? "" : ",") += field.name;
  EXPECT_EQ(namesOf(parseFieldList(all)).size(), fields.size());
}

TEST(FieldsTest, AListThatCannotBeUsedSaysWhy) {
  // Written out, not made by fieldNames(), which makes the message.
  const std::string valid =
      "; the fields are: id, first_name, last_name, sex, email, street, city, state, zip, phone, "
      "birth_date, card_number, county, latitude, longitude, uuid";
  const std::pair<std::string, std::string> cases[] = {
      {"", "invalid field list '': it names no field"},
      {"id,", "invalid field list 'id,': an empty field name"},
      {",id", "invalid field list ',id': an empty field name"},
      {"id,,zip", "invalid field list 'id,,zip': an empty field name"},
      {"id,name", "unknown field 'name'" + valid},
      {"ID", "unknown field 'ID'" + valid},
      {"id ,zip", "unknown field 'id '" + valid},
      {"zip;DROP TABLE identities", "unknown field 'zip;DROP TABLE identities'" + valid},
      {"zip,\"id\"", "unknown field '\"id\"'" + valid},
      {"zip,it's", "unknown field 'it\\'s'" + valid},
      {"zip,\x1b[31m", "unknown field '\\033[31m'" + valid},
      {"zip,id,zip", "field 'zip' is named twice"},
  };
  for (const auto& [list, message] : cases) {
    SCOPED_TRACE(list);
    const auto parsed = parseFieldList(list);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), message);
  }
}

// A test database needs a unique address for each row; example.com reaches no one.
TEST(FieldsTest, EmailsAreLowerCaseAtExampleComAndUniqueInABatch) {
  const Field& email = fields[std::get<FieldSelection>(parseFieldList("email"))[0]];
  RecordGenerator generator = RecordGenerator::seeded(1);
  std::set<std::string> seen;
  constexpr int count = 20'000;
  for (int i = 0; i < count; ++i) {
    const std::string address = valueOf(email, generator.drawIdentity(std::nullopt));
    ASSERT_TRUE(address.ends_with("@example.com")) << address;
    for (const char c : address) ASSERT_FALSE(c >= 'A' && c <= 'Z') << address;
    seen.insert(address);
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(count));
}

}  // namespace
}  // namespace vorlix
