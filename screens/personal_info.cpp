#include "screens/personal_info.h"

#include <cstdint>
#include <string_view>

#include "screens/record_box.h"
#include "screens/screen_kit.h"

namespace vorlix {
namespace {

/// The record box drawn on the console.
class ConsoleBoxWriter {
 public:
  explicit ConsoleBoxWriter(Console& console) : console_(console) {}

  void text(std::string_view part) { console_.printText(part); }
  void integer(std::int16_t value) { console_.printInteger(value); }
  void endLine(std::string_view part) { console_.printLine(part); }
  /// The row just ended is the one above the cursor, which stands at its column 1.
  void border(std::string_view part) {
    console_.moveCursor(console_.screen().cursorRow() - 1, record_box::borderColumn);
    console_.printLine(part);
  }

 private:
  Console& console_;
};

}  // namespace

void showPersonalInfo(Console& console, RecordGenerator& generator, FirstNameList list) {
  showRecord(console, generator.drawRecord(list));
}

void showRecord(Console& console, const PersonalRecord& record) {
  drawRecordScreen(console, record);
  waitForEnter(console);
}

void drawRecordScreen(Console& console, const PersonalRecord& record) {
  console.clearScreen();
  console.printLine("");
  ConsoleBoxWriter writer(console);
  writeRecordBox(writer, record);
  console.printLine("");
}

}  // namespace vorlix
