#include "screens/personal_info.h"

#include <string_view>

#include "screens/screen_kit.h"

namespace vorlix {
namespace {

constexpr std::string_view headingRow = "  ------=Your Personal Info.=------";
constexpr std::string_view frameRow = " |                                 | ";
// The content rows are ragged; their right border is placed by moving the cursor here.
constexpr int borderColumn = 36;

/// Writes the right border of a content row that has just been ended with a line end; the
/// cursor then stands at column 1 of the row after it.
void closeRow(Console& console, int row, std::string_view border = "|") {
  console.moveCursor(row, borderColumn);
  console.printLine(border);
}

}  // namespace

void showPersonalInfo(Console& console, RecordGenerator& generator, FirstNameList list) {
  showRecord(console, generator.drawRecord(list));
}

void showRecord(Console& console, const PersonalRecord& record) {
  console.clearScreen();
  console.printLine("");
  console.printLine(headingRow);
  console.printLine(frameRow);

  console.printText(" | ");
  console.printText(record.firstName);
  console.printText(" ");
  console.printText(record.surname);
  console.printLine(" ");
  closeRow(console, 4);

  console.printText(" |");
  console.printInteger(record.houseNumber);
  console.printText(record.street);
  console.printLine("");
  closeRow(console, 5);

  console.printText(" | ");
  console.printText(record.cityLine);
  console.printLine("");
  closeRow(console, 6);

  console.printText(" | Phone: ");
  console.printText(record.areaCode);
  console.printInteger(record.exchange);
  console.printText("-");
  console.printInteger(record.lineNumber);
  console.printLine("");
  closeRow(console, 7);

  console.printText(" | D.O.B. ");
  console.printInteger(record.birthMonth);
  console.printText("/");
  console.printInteger(record.birthDay);
  console.printText("/");
  console.printInteger(record.birthYear);
  console.printLine("");
  closeRow(console, 8);

  console.printText(" | CC Number:");
  console.printText(record.cardNumber);
  console.printLine("");
  closeRow(console, 9, "| ");

  console.printLine(" |");
  closeRow(console, 10);

  console.printLine(headingRow);
  console.printLine("");
  waitForEnter(console);
}

}  // namespace vorlix
