#include "batch/record_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "batch/test_writers.h"

namespace vorlix {
namespace {

using test_writers::craftedFields;
using test_writers::craftedLayoutOf;
using test_writers::layoutOf;
using test_writers::recordOf;

const PersonalRecord& fixed = test_writers::sampleRecord;

// A value is escaped where its field can hold a byte that the format gives a meaning to, and
// only where that byte is in the value: the same field with a plain value is written as it
// stands.
TEST(RecordWriterTest, ValuesAreQuotedOrEscapedWhereTheirFieldCanNeedIt) {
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
    const auto writer = writerFor(craftedLayoutOf(c.format), craftedFields);
    EXPECT_EQ(recordOf(*writer, crafted), c.crafted);
    EXPECT_EQ(recordOf(*writer, plain), c.plain);
  }
}

// The room a record takes is enough for the longest values, every one escaped as far as it can
// be: recordOf fails where a record outgrows it. A field that may be escaped is given room for
// its longest value escaped at every byte, more than its own bytes can take; the id alone is
// never escaped, and its longest value fills the room with none to spare, so that a byte left
// out of the room shows.
TEST(RecordWriterTest, TheLongestRecordFitsTheRoomItsWriterSays) {
  PersonalRecord longest = fixed;
  longest.id = 9'223'372'036'854'775'807;
  const std::string quotes(32, '"');
  longest.firstName = quotes;
  const std::string commas(32, ',');
  longest.street = commas;
  const std::string controls(32, '\x01');
  PersonalRecord control = longest;
  control.firstName = controls;
  for (const FormatInfo& info : formats) {
    if (!info.takesFields) continue;
    SCOPED_TRACE(info.name);
    const auto crafted = writerFor(craftedLayoutOf(info.format, 3), craftedFields);
    const auto id = writerFor(layoutOf(info.format, "id", 3));
    // The first row of a batch, one after it (with an array's comma before it), and the last
    // (which ends an INSERT).
    for (const std::uint64_t index : {0, 1, 2}) {
      recordOf(*crafted, longest, index);
      recordOf(*crafted, control, index);
      recordOf(*id, longest, index);
    }
  }
}

// A run is the identities of a seed written one after the other, each as write() writes it.
TEST(RecordWriterTest, ARunIsItsIdentitiesWrittenOneByOne) {
  for (const FormatInfo& info : formats) {
    SCOPED_TRACE(info.name);
    const auto writer = writerFor(layoutOf(info.format, {}, 1'005));
    const IdentityRun run{.seed = 3, .first = 11, .sex = std::nullopt, .begin = 998, .end = 1'003};
    std::string one;
    for (std::uint64_t index = run.begin; index < run.end; ++index) {
      one += recordOf(*writer, identityAt(run.seed, run.first + index, run.sex), index);
    }
    std::vector<char> room((run.end - run.begin) * writer->maxRecordSize() + RecordWriter::slack);
    const char* end = writer->writeRun(room.data(), run);
    EXPECT_EQ(std::string(static_cast<const char*>(room.data()), end), one);
  }
}

// A text kept in a slot is copied whole and ends where the text does; one longer than the slot
// is refused.
TEST(RecordWriterTest, ASlotTextIsCopiedWholeAndEndsWithTheText) {
  std::string room(2 * SlotText::capacity, '.');
  const SlotText text("\",");
  char* end = text.put(room.data());
  EXPECT_EQ(end - room.data(), 2);
  EXPECT_EQ(room.substr(0, 2), "\",");
  // The rest of the slot, written over too, is what the next text's copy starts over.
  EXPECT_EQ(room.substr(2, SlotText::capacity - 2), std::string(SlotText::capacity - 2, '\0'));
  EXPECT_EQ(room.substr(SlotText::capacity), std::string(SlotText::capacity, '.'));
  EXPECT_NO_THROW(SlotText(std::string(SlotText::capacity, 'x')));
  EXPECT_THROW(SlotText(std::string(SlotText::capacity + 1, 'x')), std::invalid_argument);
}

}  // namespace
}  // namespace vorlix
