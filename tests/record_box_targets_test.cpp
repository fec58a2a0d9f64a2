// The two targets of the record box, the record screen and the text format of a batch, show
// the same rows for every record: the widest and the narrowest the lists and ranges allow, a
// number in the sign position of the numeric format, and many drawn ones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/formats.h"
#include "console/console.h"
#include "console/scripted_device.h"
#include "generator/lookup_lists.h"
#include "generator/record_generator.h"
#include "screens/personal_info.h"

namespace vorlix {
namespace {

std::string textFormatOf(const PersonalRecord& record) {
  BatchLayout layout;
  layout.format = RecordFormat::text;
  layout.count = 1;
  const auto writer = writerFor(layout);
  std::vector<char> bytes(writer->maxRecordSize() + RecordWriter::slack);
  const char* end = writer->write(bytes.data(), record, 0);
  return std::string(static_cast<const char*>(bytes.data()), end);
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

TEST(RecordBoxTargetsTest, TheTextFormatIsTheRecordScreenRowForRow) {
  const PersonalRecord widest{
      .firstName = "Stephanie",
      .surname = "Williamson",
      .houseNumber = 3099,
      .street = "Pleasant View Dr.",
      .cityLine = "New Gloucester, ME 04260",
      .areaCode = "(207)",
      .exchange = 999,
      .lineNumber = 9999,
      .birthMonth = 12,
      .birthDay = 28,
      .birthYear = 84,
      .cardNumber = CardNumberList.at(1),
  };
  const PersonalRecord narrowest{
      .firstName = "Ed",
      .surname = "Fry",
      .houseNumber = 100,
      .street = "Oak St.",
      .cityLine = "Heber, UT 84032",
      .areaCode = "(801)",
      .exchange = 99,
      .lineNumber = 999,
      .birthMonth = 1,
      .birthDay = 1,
      .birthYear = 60,
      .cardNumber = CardNumberList.at(100),
  };
  PersonalRecord negative = narrowest;  // the sign position of the numeric format
  negative.houseNumber = -32768;
  for (const PersonalRecord& record : {widest, narrowest, negative}) {
    EXPECT_EQ(textFormatOf(record), screenBox(record));
  }
  RecordGenerator generator = RecordGenerator::seeded(11);
  for (int i = 0; i < 500; ++i) {
    const PersonalRecord record = generator.drawIdentity(std::nullopt);
    ASSERT_EQ(textFormatOf(record), screenBox(record)) << "record " << i + 1;
  }
}

}  // namespace
}  // namespace vorlix
