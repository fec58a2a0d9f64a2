#include "screens/personal_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted_device.h"
#include "console/terminal_renderer.h"
#include "generator/list_texts.h"
#include "generator/lookup_lists.h"
#include "generator/record_ranges.h"
#include "screens/screen_kit.h"
#include "tests/expected_screens.h"

namespace vorlix {
namespace {

using Rows = std::vector<std::string>;

using e2e::exampleRecord;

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

enum class Extreme { widest, narrowest };

/// The longest or the shortest entry of `texts`, found by scanning them.
std::string_view extremeOf(const Texts& texts, Extreme extreme) {
  const auto [shortest, longest] = std::ranges::minmax_element(texts, {}, &std::string_view::size);
  return extreme == Extreme::widest ? *longest : *shortest;
}

/// The number of `range` that is printed widest or narrowest. The ranges hold no negative
/// numbers, so the highest has the most digits and the lowest the fewest.
std::int16_t extremeOf(Range range, Extreme extreme) {
  return static_cast<std::int16_t>(extreme == Extreme::widest ? range.highest() : range.lowest());
}
static_assert(houseNumberRange.lowest() >= 0 && exchangeRange.lowest() >= 0 &&
              lineNumberRange.lowest() >= 0 && birthMonthRange.lowest() >= 0 &&
              birthDayRange.lowest() >= 0 && birthYearRange.lowest() >= 0);

/// The record whose every field is the longest (or shortest) that the lists and ranges give. The
/// rows of the record screen each show fields of their own, so no drawn record has a row wider
/// (or narrower) than this record's.
PersonalRecord extremeRecord(Extreme extreme) {
  Texts firstNames = textsOf(MaleFirstNameList);
  const Texts femaleNames = textsOf(FemaleFirstNameList);
  firstNames.insert(firstNames.end(), femaleNames.begin(), femaleNames.end());
  PersonalRecord record;
  record.firstName = extremeOf(firstNames, extreme);
  record.surname = extremeOf(textsOf(SurnameList), extreme);
  record.houseNumber = extremeOf(houseNumberRange, extreme);
  record.street = extremeOf(textsOf(StreetList), extreme);
  record.cityLine = extremeOf(cityTexts(&CityRow::cityLine), extreme);
  record.areaCode = extremeOf(cityTexts(&CityRow::areaCode), extreme);
  record.exchange = extremeOf(exchangeRange, extreme);
  record.lineNumber = extremeOf(lineNumberRange, extreme);
  record.birthMonth = extremeOf(birthMonthRange, extreme);
  record.birthDay = extremeOf(birthDayRange, extreme);
  record.birthYear = extremeOf(birthYearRange, extreme);
  record.cardNumber = extremeOf(textsOf(CardNumberList), extreme);
  return record;
}

/// Whether `row` shows each of `fields` whole, in this order.
::testing::AssertionResult showsInOrder(const std::string& row,
                                        const std::vector<std::string>& fields) {
  std::size_t from = 0;
  for (const std::string& field : fields) {
    const std::size_t at = row.find(field, from);
    if (at == std::string::npos) {
      return ::testing::AssertionFailure()
             << '"' << row << "\" does not show \"" << field << "\" after column " << from;
    }
    from = at + field.size();
  }
  return ::testing::AssertionSuccess();
}

std::string number(std::int16_t value) { return std::to_string(value); }

TEST(PersonalInfoTest, EveryRowOfTheWidestAndNarrowestRecordsEndsBeforeTheBorder) {
  for (const Extreme extreme : {Extreme::widest, Extreme::narrowest}) {
    SCOPED_TRACE(extreme == Extreme::widest ? "widest" : "narrowest");
    const PersonalRecord record = extremeRecord(extreme);
    const VirtualScreen screen = recordScreen(record);
    const std::vector<std::vector<std::string>> fieldsOfRows = {
        {std::string(record.firstName), std::string(record.surname)},
        {number(record.houseNumber), std::string(record.street)},
        {std::string(record.cityLine)},
        {std::string(record.areaCode), number(record.exchange), number(record.lineNumber)},
        {number(record.birthMonth), number(record.birthDay), number(record.birthYear)},
        {std::string(record.cardNumber)},
    };
    for (int row = 4; row <= 9; ++row) {
      EXPECT_TRUE(showsInOrder(screen.rowText(row).substr(0, 35), fieldsOfRows[row - 4]))
          << "row " << row;
    }
    // From the frame row above the content to the one below it: a blank, then the bar in column
    // 36, and nothing after it. Content that reached column 36 would lose its last character to
    // the bar; content past it would show after the bar.
    for (int row = 3; row <= 10; ++row) {
      SCOPED_TRACE(screen.rowText(row));
      EXPECT_EQ(screen.cell(row, 35).character, ' ') << "row " << row;
      EXPECT_EQ(screen.cell(row, 36).character, '|') << "row " << row;
      EXPECT_EQ(screen.rowText(row).size(), 36U) << "row " << row;
    }
  }
}

TEST(PersonalInfoTest, EachNumberTakesTheWidthOfItsOwnDigits) {
  PersonalRecord wide = exampleRecord();
  wide.exchange = 999;
  wide.lineNumber = 9999;
  wide.birthMonth = 12;
  wide.birthDay = 28;
  wide.birthYear = 84;
  PersonalRecord narrow = exampleRecord();
  narrow.exchange = 99;
  narrow.lineNumber = 999;
  narrow.birthMonth = 1;
  narrow.birthDay = 1;
  narrow.birthYear = 60;
  const VirtualScreen wideScreen = recordScreen(wide);
  EXPECT_EQ(wideScreen.rowText(7), " | Phone: (212) 999 - 9999         |");
  EXPECT_EQ(wideScreen.rowText(8), " | D.O.B.  12 / 28 / 84            |");
  const VirtualScreen narrowScreen = recordScreen(narrow);
  EXPECT_EQ(narrowScreen.rowText(7), " | Phone: (212) 99 - 999           |");
  EXPECT_EQ(narrowScreen.rowText(8), " | D.O.B.  1 / 1 / 60              |");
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
