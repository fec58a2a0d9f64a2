#include "batch/sql_writer.h"

#include <gtest/gtest.h>

#include "batch/test_writers.h"

namespace vorlix {
namespace {

using test_writers::layoutOf;
using test_writers::recordOf;
using test_writers::sampleRecord;

// The fields chosen, in their order, as the table's columns; strings quoted, the id bare.
TEST(SqlWriterTest, ChosenFieldsAreTheColumnsInTheirOrderWithIdAsANumber) {
  const auto writer = makeSqlWriter(layoutOf(RecordFormat::sql, "zip,id,email,birth_date"), fields);
  EXPECT_EQ(writer->start(),
            "BEGIN;\n"
            "CREATE TABLE IF NOT EXISTS identities (\n"
            "  zip TEXT NOT NULL,\n"
            "  id BIGINT NOT NULL PRIMARY KEY,\n"
            "  email TEXT NOT NULL,\n"
            "  birth_date DATE NOT NULL\n"
            ");\n");
  EXPECT_EQ(recordOf(*writer, sampleRecord),
            "INSERT INTO identities (zip, id, email, birth_date) VALUES\n"
            "('59807', 7, 'samuel.walker.7@example.com', '1967-03-07');\n");
  EXPECT_EQ(writer->end(), "COMMIT;\n");
  // A number first and last: the row opens and closes on it without quotes.
  EXPECT_EQ(recordOf(layoutOf(RecordFormat::sql, "id"), sampleRecord),
            "INSERT INTO identities (id) VALUES\n(7);\n");
}

TEST(SqlWriterTest, NoHeaderLeavesOutTheCreateTableAndKeepsTheTransaction) {
  BatchLayout named = layoutOf(RecordFormat::sql, "id");
  named.table = "people_2";
  const auto withHeader = writerFor(named);
  EXPECT_EQ(
      withHeader->start(),
      "BEGIN;\nCREATE TABLE IF NOT EXISTS people_2 (\n  id BIGINT NOT NULL PRIMARY KEY\n);\n");
  EXPECT_EQ(recordOf(*withHeader, sampleRecord), "INSERT INTO people_2 (id) VALUES\n(7);\n");
  named.header = false;
  // The transaction stays: the rows are still loaded all or not at all.
  EXPECT_EQ(writerFor(named)->start(), "BEGIN;\n");
  named.format = RecordFormat::psql;
  EXPECT_EQ(writerFor(named)->start(), "BEGIN;\nCOPY people_2 (id) FROM stdin;\n");
  EXPECT_EQ(writerFor(named)->end(), "\\.\nCOMMIT;\n");
  EXPECT_EQ(recordOf(named, sampleRecord), "7\n");
}

// The schema is the CREATE TABLE alone, the same for sql and psql, with or without the header
// that a batch starts with.
TEST(SqlWriterTest, TheSchemaIsTheCreateTableAlone) {
  const std::string create =
      "CREATE TABLE IF NOT EXISTS identities (\n  id BIGINT NOT NULL PRIMARY KEY,\n"
      "  zip TEXT NOT NULL\n);\n";
  for (const RecordFormat format : {RecordFormat::sql, RecordFormat::psql}) {
    BatchLayout layout = layoutOf(format, "id,zip");
    EXPECT_EQ(writerFor(layout)->schema(), create);
    layout.header = false;
    EXPECT_EQ(writerFor(layout)->schema(), create);
  }
  EXPECT_EQ(writerFor(layoutOf(RecordFormat::csv))->schema(), "");
}

// At most rowsPerInsert rows an INSERT, counted from the batch's first row, and the last row of
// the batch ends its statement.
TEST(SqlWriterTest, AnInsertStartsEveryThousandRowsAndEndsAtTheLast) {
  const auto writer = makeSqlWriter(layoutOf(RecordFormat::sql, "id", 2'001), fields);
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
    EXPECT_EQ(recordOf(*writer, sampleRecord, index), expected) << "row " << index;
  }
}

TEST(SqlWriterTest, OnlyAPlainIdentifierNamesATable) {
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

}  // namespace
}  // namespace vorlix
