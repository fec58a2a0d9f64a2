#include "batch/formats.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "generator/lookup_lists.h"
#include "generator/record_generator.h"

namespace vorlix {
namespace {

const PersonalRecord fixed{
    .id = 7,
    .sex = FirstNameList::male,
    .firstName = "Samuel",
    .surname = "Walker",
    .houseNumber = 2417,
    .street = "Maple St.",
    .cityLine = "Missoula, MT 59807",
    .areaCode = "(406)",
    .exchange = 99,
    .lineNumber = 999,
    .birthMonth = 3,
    .birthDay = 7,
    .birthYear = 67,
    .cardNumber = " 0044 3487 4399 1753",
};

BatchLayout layoutOf(RecordFormat format, std::string_view fieldList = {},
                     std::uint64_t count = 1) {
  BatchLayout layout;
  layout.format = format;
  if (!fieldList.empty()) layout.fields = std::get<FieldSelection>(parseFieldList(fieldList));
  layout.count = count;
  return layout;
}

// The identity as the writer writes it, into room far beyond what it says one takes, so that a
// record longer than that shows as a failure here rather than as a write past a buffer.
std::string recordOf(const RecordWriter& writer, const PersonalRecord& record,
                     std::uint64_t index = 0) {
  std::vector<char> bytes(4 * writer.maxRecordSize() + 1024);
  const char* end = writer.write(bytes.data(), record, index);
  const auto size = static_cast<std::size_t>(end - bytes.data());
  EXPECT_LE(size, writer.maxRecordSize());
  return std::string(static_cast<const char*>(bytes.data()), size);
}

std::string recordOf(const BatchLayout& layout, const PersonalRecord& record) {
  return recordOf(*writerFor(layout), record);
}

struct FormatCase {
  RecordFormat format;
  std::string start;
  std::string record;
  std::string end;
};

TEST(FormatsTest, EachFormatWritesItsHeaderARecordAndItsEnd) {
  const std::vector<FormatCase> cases = {
      {RecordFormat::csv,
       "first_name,last_name,sex,street,city,state,zip,phone,birth_date,card_number\n",
       "Samuel,Walker,male,2417 Maple St.,Missoula,MT,59807,(406) 99-999,1967-03-07,"
       "0044 3487 4399 1753\n",
       ""},
      {RecordFormat::tsv,
       "first_name\tlast_name\tsex\tstreet\tcity\tstate\tzip\tphone\tbirth_date\tcard_number\n",
       "Samuel\tWalker\tmale\t2417 Maple St.\tMissoula\tMT\t59807\t(406) 99-999\t1967-03-07\t"
       "0044 3487 4399 1753\n",
       ""},
      {RecordFormat::json, "",
       "{\"first_name\":\"Samuel\",\"last_name\":\"Walker\",\"sex\":\"male\","
       "\"street\":\"2417 Maple St.\",\"city\":\"Missoula\",\"state\":\"MT\","
       "\"zip\":\"59807\",\"phone\":\"(406) 99-999\",\"birth_date\":\"1967-03-07\","
       "\"card_number\":\"0044 3487 4399 1753\"}\n",
       ""},
      // An array's object on a line of its own, with a comma before each but the first.
      {RecordFormat::jsonArray, "[\n",
       "{\"first_name\":\"Samuel\",\"last_name\":\"Walker\",\"sex\":\"male\","
       "\"street\":\"2417 Maple St.\",\"city\":\"Missoula\",\"state\":\"MT\","
       "\"zip\":\"59807\",\"phone\":\"(406) 99-999\",\"birth_date\":\"1967-03-07\","
       "\"card_number\":\"0044 3487 4399 1753\"}",
       "\n]\n"},
      // A table's rows keyed by their id: the id comes first, and two loads of the same batch
      // clash on it.
      {RecordFormat::sql,
       "BEGIN;\n"
       "CREATE TABLE IF NOT EXISTS identities (\n"
       "  id BIGINT NOT NULL PRIMARY KEY,\n"
       "  first_name TEXT NOT NULL,\n"
       "  last_name TEXT NOT NULL,\n"
       "  sex TEXT NOT NULL,\n"
       "  street TEXT NOT NULL,\n"
       "  city TEXT NOT NULL,\n"
       "  state TEXT NOT NULL,\n"
       "  zip TEXT NOT NULL,\n"
       "  phone TEXT NOT NULL,\n"
       "  birth_date DATE NOT NULL,\n"
       "  card_number TEXT NOT NULL\n"
       ");\n",
       "INSERT INTO identities (id, first_name, last_name, sex, street, city, state, zip, phone, "
       "birth_date, card_number) VALUES\n"
       "(7, 'Samuel', 'Walker', 'male', '2417 Maple St.', 'Missoula', 'MT', '59807', "
       "'(406) 99-999', '1967-03-07', '0044 3487 4399 1753');\n",
       "COMMIT;\n"},
      {RecordFormat::psql,
       "BEGIN;\n"
       "CREATE TABLE IF NOT EXISTS identities (\n"
       "  id BIGINT NOT NULL PRIMARY KEY,\n"
       "  first_name TEXT NOT NULL,\n"
       "  last_name TEXT NOT NULL,\n"
       "  sex TEXT NOT NULL,\n"
       "  street TEXT NOT NULL,\n"
       "  city TEXT NOT NULL,\n"
       "  state TEXT NOT NULL,\n"
       "  zip TEXT NOT NULL,\n"
       "  phone TEXT NOT NULL,\n"
       "  birth_date DATE NOT NULL,\n"
       "  card_number TEXT NOT NULL\n"
       ");\n"
       "COPY identities (id, first_name, last_name, sex, street, city, state, zip, phone, "
       "birth_date, card_number) FROM stdin;\n",
       "7\tSamuel\tWalker\tmale\t2417 Maple St.\tMissoula\tMT\t59807\t(406) 99-999\t"
       "1967-03-07\t0044 3487 4399 1753\n",
       "\\.\nCOMMIT;\n"},
      {RecordFormat::text, "",
       "  ------=Your Personal Info.=------\n"
       " |                                 |\n"
       " | Samuel Walker                   |\n"
       " | 2417 Maple St.                  |\n"
       " | Missoula, MT 59807              |\n"
       " | Phone: (406) 99 - 999           |\n"
       " | D.O.B.  3 / 7 / 67              |\n"
       " | CC Number: 0044 3487 4399 1753  |\n"
       " |                                 |\n"
       "  ------=Your Personal Info.=------\n",
       ""},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(formatInfo(c.format).name);
    const auto writer = writerFor(layoutOf(c.format));
    EXPECT_EQ(writer->start(), c.start);
    EXPECT_EQ(recordOf(*writer, fixed), c.record);
    EXPECT_EQ(writer->end(), c.end);
  }
}

// The fields chosen, in their order; the id a bare number where the format has numbers.
TEST(FormatsTest, ChosenFieldsComeInTheirOrderWithIdAsANumber) {
  const std::string fieldList = "zip,id,email,birth_date";
  const std::vector<FormatCase> cases = {
      {RecordFormat::csv, "zip,id,email,birth_date\n",
       "59807,7,samuel.walker.7@example.com,1967-03-07\n", ""},
      {RecordFormat::tsv, "zip\tid\temail\tbirth_date\n",
       "59807\t7\tsamuel.walker.7@example.com\t1967-03-07\n", ""},
      {RecordFormat::json, "",
       "{\"zip\":\"59807\",\"id\":7,\"email\":\"samuel.walker.7@example.com\","
       "\"birth_date\":\"1967-03-07\"}\n",
       ""},
      {RecordFormat::sql,
       "BEGIN;\n"
       "CREATE TABLE IF NOT EXISTS identities (\n"
       "  zip TEXT NOT NULL,\n"
       "  id BIGINT NOT NULL PRIMARY KEY,\n"
       "  email TEXT NOT NULL,\n"
       "  birth_date DATE NOT NULL\n"
       ");\n",
       "INSERT INTO identities (zip, id, email, birth_date) VALUES\n"
       "('59807', 7, 'samuel.walker.7@example.com', '1967-03-07');\n",
       "COMMIT;\n"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(formatInfo(c.format).name);
    const auto writer = writerFor(layoutOf(c.format, fieldList));
    EXPECT_EQ(writer->start(), c.start);
    EXPECT_EQ(recordOf(*writer, fixed), c.record);
  }
  // A number first and last: JSON and SQL open and close on it without quotes.
  EXPECT_EQ(recordOf(layoutOf(RecordFormat::json, "id"), fixed), "{\"id\":7}\n");
  EXPECT_EQ(recordOf(layoutOf(RecordFormat::sql, "id"), fixed),
            "INSERT INTO identities (id) VALUES\n(7);\n");
}

TEST(FormatsTest, NoHeaderLeavesOutTheHeaderLineAndTheCreateTable) {
  for (const RecordFormat format :
       {RecordFormat::csv, RecordFormat::tsv, RecordFormat::sql, RecordFormat::psql}) {
    BatchLayout layout = layoutOf(format);
    layout.header = false;
    const auto writer = writerFor(layout);
    // The transaction stays: the rows are still loaded all or not at all.
    EXPECT_EQ(writer->start(), format == RecordFormat::sql    ? "BEGIN;\n"
                               : format == RecordFormat::psql ? "BEGIN;\nCOPY identities (id, "
                                                                "first_name, last_name, sex, "
                                                                "street, city, state, zip, phone, "
                                                                "birth_date, card_number) FROM "
                                                                "stdin;\n"
                                                              : "");
    EXPECT_EQ(recordOf(*writer, fixed), recordOf(layoutOf(format), fixed));
  }
  BatchLayout named = layoutOf(RecordFormat::sql, "id");
  named.table = "people_2";
  const auto writer = writerFor(named);
  EXPECT_EQ(
      writer->start(),
      "BEGIN;\nCREATE TABLE IF NOT EXISTS people_2 (\n  id BIGINT NOT NULL PRIMARY KEY\n);\n");
  EXPECT_EQ(recordOf(*writer, fixed), "INSERT INTO people_2 (id) VALUES\n(7);\n");
}

// Fields that can hold bytes no list entry holds, for the escaping that the program's own
// fields never need: a name that may hold any byte, a street that may hold a comma and a double
// quote but nothing else of a format's, and the id.
char* putText(char* to, std::string_view text) { return std::copy(text.begin(), text.end(), to); }
constexpr std::array craftedFields{
    Field{"name", "any bytes", FieldKind::text, "TEXT NOT NULL", true, DrawSet{}, ByteSet::all(),
          32, [](char* to, const PersonalRecord& r) { return putText(to, r.firstName); },
          "any bytes."},
    Field{"street", "commas and quotes", FieldKind::text, "TEXT NOT NULL", true, DrawSet{},
          ByteSet::range('a', 'z') | ByteSet::of(" ,\""), 32,
          [](char* to, const PersonalRecord& r) { return putText(to, r.street); },
          "commas and quotes."},
    Field{"id", "a number", FieldKind::integer, "BIGINT", true, DrawSet{}, ByteSet::range('0', '9'),
          19, [](char* to, const PersonalRecord& r) { return field_values::putDecimal(to, r.id); },
          "a number."},
};

// A value is escaped where its field can hold a byte that the format gives a meaning to, and
// only where that byte is in the value: the same field with a plain value is written as it
// stands.
TEST(FormatsTest, ValuesAreQuotedOrEscapedWhereTheirFieldCanNeedIt) {
  PersonalRecord crafted = fixed;
  crafted.firstName = "Ann, \"Jo\" O'Neil\tTab\\\n\r\x01\x1f";
  crafted.street = "elm, \"x\"";
  PersonalRecord plain = fixed;
  plain.firstName = "Ann";
  plain.street = "elm st";
  struct Case {
    RecordFormat format;
    std::string crafted;
    std::string plain;
  };
  const Case cases[] = {
      {RecordFormat::csv, "\"Ann, \"\"Jo\"\" O'Neil\tTab\\\n\r\x01\x1f\",\"elm, \"\"x\"\"\",7\n",
       "Ann,elm st,7\n"},
      // The street's set holds no byte of TSV's or SQL's: it is written as it stands.
      {RecordFormat::tsv, "Ann, \"Jo\" O'Neil\\tTab\\\\\\n\\r\x01\x1f\telm, \"x\"\t7\n",
       "Ann\telm st\t7\n"},
      {RecordFormat::json,
       "{\"name\":\"Ann, \\\"Jo\\\" O'Neil\\tTab\\\\\\n\\r\\u0001\\u001f\",\"street\":\"elm, "
       "\\\"x\\\"\",\"id\":7}\n",
       "{\"name\":\"Ann\",\"street\":\"elm st\",\"id\":7}\n"},
      // Backslashes and line ends are ordinary characters in SQLite's and PostgreSQL's strings.
      {RecordFormat::sql,
       "INSERT INTO identities (name, street, id) VALUES\n"
       "('Ann, \"Jo\" O''Neil\tTab\\\n\r\x01\x1f', 'elm, \"x\"', 7);\n",
       "INSERT INTO identities (name, street, id) VALUES\n('Ann', 'elm st', 7);\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(formatInfo(c.format).name);
    BatchLayout layout = layoutOf(c.format);
    layout.fields.emplace();
    for (std::size_t index = 0; index < craftedFields.size(); ++index) layout.fields->add(index);
    const auto writer = writerFor(layout, craftedFields);
    EXPECT_EQ(recordOf(*writer, crafted), c.crafted);
    EXPECT_EQ(recordOf(*writer, plain), c.plain);
  }
}

// The room a record takes is enough for the longest values, every one escaped as far as it can
// be: recordOf fails where a record outgrows it.
TEST(FormatsTest, TheLongestRecordFitsTheRoomItsWriterSays) {
  PersonalRecord longest = fixed;
  longest.id = 9'223'372'036'854'775'807;
  const std::string quotes(32, '"');
  longest.firstName = quotes;
  const std::string commas(32, ',');
  longest.street = commas;
  const std::string controls(32, '\x01');
  PersonalRecord control = longest;
  control.firstName = controls;
  for (const RecordFormat format :
       {RecordFormat::csv, RecordFormat::tsv, RecordFormat::json, RecordFormat::sql}) {
    SCOPED_TRACE(formatInfo(format).name);
    BatchLayout layout = layoutOf(format, {}, 2);
    layout.fields.emplace();
    for (std::size_t index = 0; index < craftedFields.size(); ++index) layout.fields->add(index);
    const auto crafted = writerFor(layout, craftedFields);
    // The first row of an INSERT and the last of the batch.
    for (const std::uint64_t index : {0, 1}) {
      recordOf(*crafted, longest, index);
      recordOf(*crafted, control, index);
    }
  }
}

// At most rowsPerInsert rows an INSERT, counted from the batch's first row, and the last row of
// the batch ends its statement.
TEST(FormatsTest, SqlStartsAnInsertEveryThousandRowsAndEndsItAtTheLast) {
  const auto writer = writerFor(layoutOf(RecordFormat::sql, "id", 2'001));
  const std::string insert = "INSERT INTO identities (id) VALUES\n";
  const std::pair<std::uint64_t, std::string> cases[] = {
      {0, insert + "(7),\n"},
      {1, "(7),\n"},
      // 500 rows, a divisor of 1,000, still go on in the same INSERT.
      {499, "(7),\n"},
      {500, "(7),\n"},
      {998, "(7),\n"},
      {999, "(7);\n"},
      {1'000, insert + "(7),\n"},
      {1'999, "(7);\n"},
      {2'000, insert + "(7);\n"},
  };
  for (const auto& [index, expected] : cases) {
    EXPECT_EQ(recordOf(*writer, fixed, index), expected) << "row " << index;
  }
}

// Whichever part of a batch a writer writes, an array's objects are separated alike: the
// parts put together are one array.
TEST(FormatsTest, AnArraysObjectsHaveACommaBeforeEachButTheBatchsFirst) {
  const auto writer = writerFor(layoutOf(RecordFormat::jsonArray, "id", 3));
  EXPECT_EQ(recordOf(*writer, fixed, 0), "{\"id\":7}");
  EXPECT_EQ(recordOf(*writer, fixed, 1), ",\n{\"id\":7}");
  EXPECT_EQ(recordOf(*writer, fixed, 2), ",\n{\"id\":7}");
  EXPECT_EQ(writer->start(), "[\n");
  EXPECT_EQ(writer->end(), "\n]\n");
}

TEST(FormatsTest, TextIdentitiesStandOneEmptyLineApart) {
  const auto writer = writerFor(layoutOf(RecordFormat::text, {}, 3));
  const std::string first = recordOf(*writer, fixed, 0);
  EXPECT_TRUE(first.starts_with("  ------=Your Personal Info.=------\n"));
  EXPECT_EQ(recordOf(*writer, fixed, 1), "\n" + first);
  EXPECT_EQ(recordOf(*writer, fixed, 2), "\n" + first);
}

TEST(FormatsTest, EachFormatIsFoundByItsOwnName) {
  std::set<std::string_view> names;
  for (const FormatInfo& info : formats) {
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    EXPECT_EQ(formatNamed(info.name), info.format);
    EXPECT_EQ(&formatInfo(info.format), &info);
  }
  for (const char* other : {"", "CSV", "xml", "csv ", "jsonl"}) {
    EXPECT_EQ(formatNamed(other), std::nullopt) << other;
  }
  EXPECT_EQ(formatNames("or"), "text, csv, tsv, json, json-array, sql or psql");
  EXPECT_EQ(formatNames(&FormatInfo::hasHeader, "and"), "csv, tsv, sql and psql");
}

TEST(FormatsTest, OnlyAPlainIdentifierNamesATable) {
  const std::string longest(maxIdentifierBytes, 'a');
  for (const std::string& name : {std::string("identities"), std::string("_t"),
                                  std::string("People2"), std::string("a_1_b"), longest}) {
    EXPECT_TRUE(isPlainIdentifier(name)) << name;
  }
  for (const std::string& name :
       {std::string(""), std::string("1t"), std::string("x; DROP TABLE y"), std::string("a b"),
        std::string("\"t\""), std::string("t'"), std::string("t-1"), std::string("t.u"),
        std::string("caf\xc3\xa9"), longest + "a"}) {
    EXPECT_FALSE(isPlainIdentifier(name)) << name;
  }
}

// What a server sends a batch as: its media type, and the name it is saved under.
TEST(FormatsTest, EachFormatHasItsOwnContentTypeAndFileName) {
  struct Case {
    RecordFormat format;
    bool header;
    std::string_view type;
    std::string_view file;
  };
  const Case cases[] = {
      {RecordFormat::csv, true, "text/csv; charset=utf-8; header=present", "identities.csv"},
      {RecordFormat::csv, false, "text/csv; charset=utf-8; header=absent", "identities.csv"},
      {RecordFormat::tsv, true, "text/tab-separated-values", "identities.tsv"},
      {RecordFormat::json, true, "application/x-ndjson", "identities.jsonl"},
      {RecordFormat::jsonArray, true, "application/json", "identities.json"},
      {RecordFormat::sql, true, "application/sql", "identities.sql"},
      {RecordFormat::psql, true, "application/sql", "identities.psql"},
      {RecordFormat::text, true, "text/plain; charset=utf-8", "identities.txt"},
  };
  for (const Case& c : cases) {
    BatchLayout layout;
    layout.format = c.format;
    layout.header = c.header;
    EXPECT_EQ(contentTypeOf(layout), c.type);
    EXPECT_EQ(downloadNameOf(c.format), c.file);
  }
}

}  // namespace
}  // namespace vorlix
