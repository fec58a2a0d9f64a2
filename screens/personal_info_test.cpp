#include "screens/personal_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted_device.h"
#include "console/terminal_renderer.h"
#include "generator/lookup_lists.h"
#include "screens/screen_kit.h"

namespace vorlix {
namespace {

using Rows = std::vector<std::string>;

PersonalRecord exampleRecord() {
  return PersonalRecord{"Samuel", "Walker", 2417, "Maple St.", "New York, NY 10001",  "(212)", 347,
                        6082,     7,        15,   72,          " 0044 1234 5678 9012"};
}

/// Shows `record` on a console whose colour the menu left red, and returns the screen as it
/// stands at the prompt, before Enter.
VirtualScreen recordScreen(const PersonalRecord& record) {
  ScriptedDevice device("\r");
  Console console(device);
  console.setForeground(boxColour);
  showRecord(console, record);
  console.clearScreen();  // hands the record screen to the device
  return device.screens.back();
}

TEST(PersonalInfoTest, TheRecordScreenRowByRow) {
  const VirtualScreen screen = recordScreen(exampleRecord());
  EXPECT_EQ(rowsOf(screen), (Rows{
                                "",
                                "  ------=Your Personal Info.=------",
                                " |                                 |",
                                " | Samuel Walker                   |",
                                " | 2417 Maple St.                  |",
                                " | New York, NY 10001              |",
                                " | Phone: (212) 347 - 6082         |",
                                " | D.O.B.  7 / 15 / 72             |",
                                " | CC Number: 0044 1234 5678 9012  |",
                                " |                                 |",
                                "  ------=Your Personal Info.=------",
                                "",
                                " Press enter.",
                            }));
  // The box in the colour the menu left set, the prompt (and the Enter echoed after it) grey.
  const Rows colours = coloursOf(screen);
  for (int row = 0; row < 12; ++row) {
    EXPECT_EQ(colours[row], std::string(rowsOf(screen)[row].size(), '4')) << "row " << row + 1;
  }
  EXPECT_EQ(colours[12], std::string(13, '7'));
}

/// The last column before the border that shows a character.
int lastShown(const VirtualScreen& screen, int row) {
  int column = 35;
  while (column > 0 && screen.cell(row, column).character == ' ') --column;
  return column;
}

TEST(PersonalInfoTest, TheBorderStaysInColumn36HoweverLongTheContent) {
  const PersonalRecord widest{"Stephanie",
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
                              " 0044 1234 5678 9012"};
  PersonalRecord narrowest = widest;
  narrowest.exchange = 99;
  narrowest.lineNumber = 999;
  narrowest.birthMonth = 1;
  narrowest.birthDay = 1;
  narrowest.birthYear = 60;

  // Rows 4 to 9 of the widest record end at columns 24, 25, 27, 27, 24 and 33, counting the
  // blank that closes row 4 and the one after each number; their last characters stand at:
  const VirtualScreen wide = recordScreen(widest);
  const int widestShown[] = {23, 25, 27, 26, 23, 33};
  for (int row = 4; row <= 9; ++row) EXPECT_EQ(lastShown(wide, row), widestShown[row - 4]) << row;
  EXPECT_EQ(wide.rowText(7), " | Phone: (207) 999 - 9999         |");
  EXPECT_EQ(wide.rowText(8), " | D.O.B.  12 / 28 / 84            |");

  // The narrowest numbers take their own width, with the same blanks around them.
  const VirtualScreen narrow = recordScreen(narrowest);
  EXPECT_EQ(narrow.rowText(7), " | Phone: (207) 99 - 999           |");
  EXPECT_EQ(narrow.rowText(8), " | D.O.B.  1 / 1 / 60              |");

  for (const VirtualScreen* screen : {&wide, &narrow}) {
    for (int row = 3; row <= 10; ++row) {
      EXPECT_EQ(screen->cell(row, 36).character, '|') << row;
      EXPECT_EQ(screen->cell(row, 37).character, ' ') << row;
    }
  }
}

TEST(PersonalInfoTest, AWordAtThePromptIsRefusedAndTheRecordStays) {
  ScriptedDevice device("next\r\r");
  Console console(device);
  showRecord(console, exampleRecord());
  Rows rows = rowsOf(console.screen());
  const Rows prompts(rows.begin() + 12, rows.end());
  EXPECT_EQ(prompts, (Rows{" Press enter. next", "", "Redo from start", " Press enter."}));
  rows.resize(12);
  Rows record = rowsOf(recordScreen(exampleRecord()));
  record.resize(12);
  EXPECT_EQ(rows, record);
  EXPECT_EQ(device.clears, 1) << "the screen was not drawn again";
}

TEST(PersonalInfoTest, MaleAndFemaleDifferOnlyInTheFirstNameList) {
  const auto fixedClock = [] { return 43'200.25F; };
  for (const FirstNameList list : {FirstNameList::male, FirstNameList::female}) {
    RecordGenerator drawn(fixedClock);
    RecordGenerator shown(fixedClock);
    const PersonalRecord record = drawn.drawRecord(list);
    ScriptedDevice device("\r");
    Console console(device);
    showPersonalInfo(console, shown, list);
    const std::string row4 = console.screen().rowText(4);
    EXPECT_EQ(row4.substr(0, 3 + record.firstName.size()), " | " + std::string(record.firstName));
    EXPECT_EQ(console.screen().rowText(9).substr(13, 20), record.cardNumber);
  }
}

TEST(PersonalInfoTest, PaintingTheRecordCostsLittleMoreThanItsCharacters) {
  // The least that shows the screen: its characters, a line end between rows, one clear and a
  // colour change each for the box and the prompt.
  const VirtualScreen screen = recordScreen(exampleRecord());
  std::size_t least = 7 + 2 * 5;
  for (const std::string& row : rowsOf(screen)) least += row.size() + 2;
  VirtualScreen menu;
  menu.writeItem(" Choose. 1");
  TerminalRenderer renderer;
  renderer.render(menu, {});
  const std::string bytes = renderer.render(screen, {});
  EXPECT_LE(bytes.size() * 2, least * 3) << bytes.size() << " bytes against " << least;
}

}  // namespace
}  // namespace vorlix
