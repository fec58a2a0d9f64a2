#include "screens/record_formats.h"

#include <gtest/gtest.h>

#include <string>

#include "console/number_format.h"
#include "console/scripted_device.h"
#include "screens/personal_info.h"

namespace vorlix {
namespace {

struct StringOut {
  std::string bytes;
  void append(std::string_view text) { bytes += text; }
  void append(char c) { bytes += c; }
  char* reserve(std::size_t size) {
    reserved_ = bytes.size();
    bytes.resize(reserved_ + size);
    return bytes.data() + reserved_;
  }
  void commit(const char* end) { bytes.resize(static_cast<std::size_t>(end - bytes.data())); }

 private:
  std::size_t reserved_ = 0;
};

Identity fixedIdentity() {
  Identity identity;
  identity.sex = FirstNameList::male;
  identity.record =
      PersonalRecord{"Samuel", "Walker", 2417, "Maple St.", "Missoula, MT 59807",  "(406)", 99,
                     999,      3,        7,    67,          " 0044 3487 4399 1753"};
  identity.city = cityPartsOf(2);
  identity.positions =
      Identity::Positions{9, 19, 11, 2, 1};  // where those texts stand in the lists
  return identity;
}

// Texts no list holds: a comma and a quote where CSV must quote and JSON escape them.
Identity craftedIdentity() {
  Identity identity = fixedIdentity();
  identity.sex = FirstNameList::female;
  identity.record.firstName = "Ann, \"Jo\"";
  identity.record.surname = "O\"Neil";
  identity.record.street = "Elm St., Apt 2";
  identity.record.cityLine = "Back\\slash, ZZ 00001";
  identity.city = splitCityLine(identity.record.cityLine);
  identity.positions.reset();
  return identity;
}

TEST(RecordFormatsTest, CsvOfOneRecord) {
  StringOut out;
  writeCsvRecord(out, fixedIdentity());
  EXPECT_EQ(out.bytes,
            "Samuel,Walker,male,2417 Maple St.,Missoula,MT,59807,(406) 99-999,1967-03-07,"
            "0044 3487 4399 1753\n");
  EXPECT_EQ(csvHeader,
            "first_name,last_name,sex,street,city,state,zip,phone,birth_date,card_number\n");
}

TEST(RecordFormatsTest, JsonOfOneRecord) {
  StringOut out;
  writeJsonRecord(out, fixedIdentity());
  EXPECT_EQ(out.bytes,
            "{\"first_name\":\"Samuel\",\"last_name\":\"Walker\",\"sex\":\"male\","
            "\"street\":\"2417 Maple St.\",\"city\":\"Missoula\",\"state\":\"MT\","
            "\"zip\":\"59807\",\"phone\":\"(406) 99-999\",\"birth_date\":\"1967-03-07\","
            "\"card_number\":\"0044 3487 4399 1753\"}\n");
}

TEST(RecordFormatsTest, TextOfOneRecordIsItsBoxWithoutTrailingBlanks) {
  StringOut out;
  BoxTextWriter box;
  writeTextRecord(out, fixedIdentity(), box);
  EXPECT_EQ(out.bytes,
            "  ------=Your Personal Info.=------\n"
            " |                                 |\n"
            " | Samuel Walker                   |\n"
            " | 2417 Maple St.                  |\n"
            " | Missoula, MT 59807              |\n"
            " | Phone: (406) 99 - 999           |\n"
            " | D.O.B.  3 / 7 / 67              |\n"
            " | CC Number: 0044 3487 4399 1753  |\n"
            " |                                 |\n"
            "  ------=Your Personal Info.=------\n");
}

TEST(RecordFormatsTest, CsvQuotesOnlyTheFieldsThatNeedItAndDoublesTheirQuotes) {
  StringOut out;
  writeCsvRecord(out, craftedIdentity());
  EXPECT_EQ(out.bytes,
            "\"Ann, \"\"Jo\"\"\",\"O\"\"Neil\",female,\"2417 Elm St., Apt 2\",Back\\slash,ZZ,"
            "00001,(406) 99-999,1967-03-07,0044 3487 4399 1753\n");
}

TEST(RecordFormatsTest, CsvQuotesALineEndToo) {
  Identity identity = craftedIdentity();
  identity.record.firstName = "two\nlines";
  identity.record.surname = "cr\r";
  StringOut out;
  writeCsvRecord(out, identity);
  EXPECT_TRUE(out.bytes.starts_with("\"two\nlines\",\"cr\r\",female,")) << out.bytes;
}

TEST(RecordFormatsTest, JsonEscapesQuotesBackslashesAndControlCharacters) {
  Identity identity = craftedIdentity();
  identity.record.street = "Tab\tSt.\x01";
  StringOut out;
  writeJsonRecord(out, identity);
  EXPECT_EQ(out.bytes,
            "{\"first_name\":\"Ann, \\\"Jo\\\"\",\"last_name\":\"O\\\"Neil\",\"sex\":\"female\","
            "\"street\":\"2417 Tab\\tSt.\\u0001\",\"city\":\"Back\\\\slash\",\"state\":\"ZZ\","
            "\"zip\":\"00001\",\"phone\":\"(406) 99-999\",\"birth_date\":\"1967-03-07\","
            "\"card_number\":\"0044 3487 4399 1753\"}\n");
}

// The record screen as the console draws it, rows 2 to 11, each row ended by a line end.
std::string screenBox(const PersonalRecord& record) {
  ScriptedDevice device("");
  Console console(device);
  drawRecordScreen(console, record);
  std::string rows;
  for (int row = 2; row <= 11; ++row) rows += console.screen().rowText(row) + "\n";
  return rows;
}

std::string textBox(const PersonalRecord& record) {
  Identity identity;
  identity.record = record;
  StringOut out;
  BoxTextWriter box;
  writeTextRecord(out, identity, box);
  return out.bytes;
}

TEST(RecordFormatsTest, TheTextFormatIsTheRecordScreenRowForRow) {
  PersonalRecord widest{"Stephanie",
                        "Williamson",
                        3099,
                        "Pleasant View Dr.",
                        "New Gloucester, ME 04260",
                        "(207)",
                        999,
                        9999,
                        12,
                        28,
                        84,
                        CardNumberList.at(1)};
  PersonalRecord narrowest{"Ed", "Fry", 100, "Oak St.", "Heber, UT 84032",     "(801)", 99,
                           999,  1,     1,   60,        CardNumberList.at(100)};
  PersonalRecord negative = narrowest;  // the sign position of the numeric format
  negative.houseNumber = -5;
  for (const PersonalRecord& record : {widest, narrowest, negative}) {
    EXPECT_EQ(textBox(record), screenBox(record));
  }
  RecordGenerator generator = RecordGenerator::byOrdinal(RandomSource(11));
  for (int i = 0; i < 500; ++i) {
    const PersonalRecord record = generator.drawIdentity(std::nullopt).record;
    ASSERT_EQ(textBox(record), screenBox(record)) << "record " << i + 1;
  }
}

// The text box writes the numbers a record holds from a table: each entry is the console's own
// numeric output format, and the bytes after it, which a copy carries along, are blanks.
TEST(RecordFormatsTest, TabledNumbersAreTheConsolesNumericFormat) {
  for (int value = 0; value < tabledNumbers; ++value) {
    const NumberText& text = numberTexts[static_cast<std::size_t>(value)];
    ASSERT_EQ(std::string(text.bytes.data(), text.size),
              formatInteger(static_cast<std::int16_t>(value)))
        << value;
    ASSERT_EQ(std::string(text.bytes.data() + text.size, text.bytes.size() - text.size),
              std::string(text.bytes.size() - text.size, ' '))
        << value;
  }
}

// The CSV and JSON lines take the digits of a record's numbers from the same table: the digits
// alone, without the blanks around them.
TEST(RecordFormatsTest, TabledDigitsAreTheNumbersWithoutLeadingZeros) {
  for (int value = 0; value < tabledNumbers; ++value) {
    std::array<char, 8> line{};
    char* end = line.data();
    record_fragments::putDigits(end, value);
    ASSERT_EQ(std::string(line.data(), end), std::to_string(value));
  }
}

// Numbers outside the table, or too close to the border for a whole table entry, are written
// digit by digit, and still as the console shows them.
TEST(RecordFormatsTest, NumbersOutsideTheTableAreTheRecordScreensToo) {
  PersonalRecord record{"Ed", "Fry", 100, "Oak St.", "Heber, UT 84032",     "(801)", 99,
                        999,  1,     1,   60,        CardNumberList.at(100)};
  for (const std::int16_t value :
       {std::int16_t{-32768}, std::int16_t{-1}, std::int16_t{10000}, std::int16_t{32767}}) {
    record.houseNumber = value;
    record.exchange = value;
    record.lineNumber = value;
    EXPECT_EQ(textBox(record), screenBox(record)) << value;
  }
  // A line number that starts five columns before the border: no room for a whole table entry.
  record = PersonalRecord{"Ed", "Fry", 100, "Oak St.", "Heber, UT 84032",     "(801) ext. 1234", 99,
                          9,    1,     1,   60,        CardNumberList.at(100)};
  EXPECT_EQ(textBox(record), screenBox(record));
}

// Lines put together from the prepared fragments are the lines the field-by-field writers give.
TEST(RecordFormatsTest, PreparedFragmentsGiveTheSameLinesAsTheFieldByFieldWriters) {
  RecordGenerator generator = RecordGenerator::byOrdinal(RandomSource(5));
  for (int i = 0; i < 20'000; ++i) {
    const Identity identity = generator.drawIdentity(std::nullopt);
    ASSERT_TRUE(identity.positions);
    StringOut fast;
    StringOut general;
    writeCsvRecord(fast, identity);
    writeCsvFields(general, identity);
    ASSERT_EQ(fast.bytes, general.bytes) << "record " << i + 1;
    fast.bytes.clear();
    general.bytes.clear();
    writeJsonRecord(fast, identity);
    writeJsonFields(general, identity);
    ASSERT_EQ(fast.bytes, general.bytes) << "record " << i + 1;
  }
}

}  // namespace
}  // namespace vorlix
