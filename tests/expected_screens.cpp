/*
 * Builds the screens that the end-to-end tests expect and judges the one screen whose text is
 * drawn at random. The fixed screens are assembled from the titles and frames in the header: a box
 * function returns the rows, withPrompt() adds the prompt row, and a test compares the result with
 * what the terminal or pipe shows. A record screen has no single right text, so isRecordScreen()
 * checks it by pattern and range and explains the first mismatch with a dump from describe().
 * Nothing here keeps state between calls except the pattern table, which is built once.
 */
#include "tests/expected_screens.h"

#include <regex>
#include <sstream>

#include "generator/record_ranges.h"

namespace vorlix::e2e {

// Designated initialisers must follow the order in which PersonalRecord declares its fields, so
// reordering that struct means reordering these. The card number starts with a blank that is part
// of the value.
PersonalRecord exampleRecord() {
  return PersonalRecord{
      .firstName = "Samuel",
      .surname = "Walker",
      .houseNumber = 2417,
      .street = "Maple St.",
      .cityLine = "New York, NY 10001",
      .areaCode = "(212)",
      .exchange = 347,
      .lineNumber = 6082,
      .birthMonth = 7,
      .birthDay = 15,
      .birthYear = 72,
      .cardNumber = " 0044 1234 5678 9012",
  };
}
namespace {

constexpr std::size_t scrollingRows = 24;
// 3 fixed rows, 7 from contentRows() and 3 closing rows; a row added to any of them changes this
// sum.
constexpr std::size_t recordRows = 13;
// Counted from 1: a blank, the left border, 33 characters of content, then the right border.
constexpr std::size_t borderColumn = 36;

/// One drawn value on a record row: a pattern for the row and the range of each number it
/// captures, in order.
struct RecordRow {
  const char* pattern;
  // Holds no more entries than the pattern has capture groups: a missing group reads as empty
  // text, on which std::stoi throws. Digits that are matched but not captured, such as the area
  // code, are checked for their count only.
  std::vector<Range> ranges;
};

// Rows 4 to 10; the numbers in the ranges the program draws them from, birth dates as month /
// day / year.
const std::vector<RecordRow>& contentRows() {
  // Built on the first call and shared by later ones. The order is the order on screen, since the
  // index in this table gives the row.
  static const std::vector<RecordRow> rows = {
      {R"(^ \| [A-Z][A-Za-z]* [A-Z][A-Za-z]* +\|$)", {}},
      {R"(^ \| (\d{3,4}) [0-9A-Za-z][0-9A-Za-z .]* +\|$)", {houseNumberRange}},
      {R"(^ \| [A-Z][A-Za-z .]*, [A-Z]{2} \d{5} +\|$)", {}},
      {R"(^ \| Phone: \(\d{3}\) (\d{2,3}) - (\d{3,4}) +\|$)", {exchangeRange, lineNumberRange}},
      {R"(^ \| D\.O\.B\.  (\d{1,2}) / (\d{1,2}) / (\d{2}) +\|$)",
       {birthMonthRange, birthDayRange, birthYearRange}},
      {R"(^ \| CC Number: \d{4} \d{4} \d{4} \d{4}  \|$)", {}},
      {R"(^ \|                                 \|$)", {}},
  };
  return rows;
}

}  // namespace

std::string trimmed(std::string_view text) {
  // For "ab  " end is 1 and two characters stay. Text that is empty or all blanks gives npos and
  // so an empty row. Only spaces count as blanks, not tabs.
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string promptRow(std::string_view prompt, std::string_view typed) {
  // Trimming follows the joining, so " Choose. " with nothing typed becomes " Choose.", while
  // typing 3 gives " Choose. 3" with the inner blank kept.
  return trimmed(std::string(prompt) + std::string(typed));
}

// The empty last row belongs to the box: with it there are 12 rows, which puts the prompt that
// withPrompt() appends on row 13.
Rows menuBox() {
  return {
      "",
      std::string(narrowTitle),
      std::string(narrowFrame),
      " | 1. Create fake male info.       |",
      " | 2. Create fake female info.     |",
      " | 3. About.                       |",
      " | 4. Help.                        |",
      " | 5. Disclaimer.                  |",
      " | 6. Quit.                        |",
      std::string(narrowFrame),
      std::string(narrowTitle),
      "",
  };
}

Rows aboutBox() {
  return {
      "",
      std::string(narrowTitle),
      std::string(narrowFrame),
      " | Vorlix v3.0 - About             |",
      std::string(narrowFrame),
      " | By Tamsin and Owen Quarle.      |",
      " | Released 22 December 2026.      |",
      " | Copyright (C) 2026 Quarle.      |",
      std::string(narrowFrame),
      std::string(narrowTitle),
      "",
  };
}

Rows helpBox() {
  return {
      "",
      std::string(narrowTitle),
      std::string(narrowFrame),
      " | Vorlix v3.0 - Help              |",
      std::string(narrowFrame),
      " | If you couldn't figure it out:  |",
      std::string(narrowFrame),
      " | To create fake personal info,   |",
      " | choose option 1 from the main   |",
      " | menu if you're male, or option  |",
      " | 2 if you're female. The fake    |",
      " | personal info can be used in    |",
      " | place of real  personal info    |",
      " | where personal info is required.|",
      " | If you can't figure out where   |",
      " | you would use this, or why you  |",
      " | would use this, then don't      |",
      " | bother using it.                |",
      std::string(narrowFrame),
      std::string(narrowTitle),
      "",
  };
}

Rows disclaimerBox() {
  return {
      "",
      std::string(wideTitle),
      std::string(wideFrame),
      " | Vorlix v3.0 - Disclaimer                                        |",
      std::string(wideFrame),
      " | THIS IS A DISCLAIMER OF LIABILITY RELATING TO YOUR USE OF THIS  |",
      " | SOFTWARE.  THIS PROGRAM IS DISTRIBUTED 'AS IS', WITHOUT ANY     |",
      " | IMPLIED OR EXPRESS WARRANTY AS TO ITS PERFORMANCE OR AS TO THE  |",
      " | RESULTS THAT MAY BE OBTAINED BY ITS USE.  TAMSIN AND OWEN       |",
      " | QUARLE ARE NOT LIABLE FOR DIRECT, INDIRECT OR INCIDENTAL DAMAGES|",
      " | FROM ANY DEFECT, MALFUNCTION, INABLILITY OR OMISSION IN THE     |",
      " | SOFTWARE OR MANUAL OR OTHER RELATED ITEMS AND PROCESSES,        |",
      " | INCLUDING BUT NOT LIMITED TO SERVICE, LOSS OF BUSINESS,         |",
      " | ANTICIPATED PROFIT, OR OTHER CONSEQUENTIAL DAMAGES.             |",
      std::string(wideFrame),
      std::string(wideTitle),
      "",
  };
}

// The box is taken by value, so the rows can grow without touching the caller's copy.
Rows withPrompt(Rows box, std::string_view prompt, std::string_view typed) {
  box.push_back(promptRow(prompt, typed));
  return box;
}

Rows menuScreen(std::string_view typed) { return withPrompt(menuBox(), menuPrompt, typed); }

Rows signOffScreen() {
  // Creates 11 empty rows, so the pushed one is row 12; 25 blanks then start the text in column
  // 26.
  Rows rows(signOffRow - 1);
  rows.push_back(std::string(signOffColumn - 1, ' ') + std::string(signOffLine));
  return rows;
}

Rows scrolledToFit(Rows rows) {
  // The size test also keeps rows.end() - 24 from pointing before the beginning. With 25 rows only
  // the first goes; 24 or fewer stay as they are.
  if (rows.size() > scrollingRows) rows.erase(rows.begin(), rows.end() - scrollingRows);
  return rows;
}

std::string transcript(const std::vector<Rows>& screens) {
  std::string out;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    if (i > 0) out += '\f';
    // A copy, because the trailing empty rows are popped from it. Empty rows above the last text
    // stay as bare line ends: {"", "a", ""} followed by {"b"} gives "\na\n\fb\n".
    Rows rows = screens[i];
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    for (const std::string& row : rows) out += row + '\n';
  }
  return out;
}

::testing::AssertionResult isRecordScreen(const Rows& rows) {
  // Puts the whole screen first in the message; each return below streams its own reason after it.
  const auto failure = [&rows]() {
    return ::testing::AssertionFailure() << "in this record screen:\n" << describe(rows);
  };
  // Must come first: the checks below index rows up to 12 without testing the size again.
  if (rows.size() < recordRows) return failure() << "only " << rows.size() << " rows";
  for (std::size_t row = recordRows; row < rows.size(); ++row) {
    if (!rows[row].empty()) return failure() << "row " << row + 1 << " is not empty";
  }
  const Rows fixed = {"", std::string(recordHeading), std::string(narrowFrame)};
  for (std::size_t row = 0; row < fixed.size(); ++row) {
    if (rows[row] != fixed[row])
      return failure() << "row " << row + 1 << " is not \"" << fixed[row] << "\"";
  }
  const std::vector<RecordRow>& content = contentRows();
  for (std::size_t i = 0; i < content.size(); ++i) {
    const std::size_t row = fixed.size() + i;
    const std::string& text = rows[row];
    // The search starts at index 2, past the left border at index 1, and must first hit index 35.
    // A stray bar inside the content therefore fails too, as does anything after the border.
    if (text.size() != borderColumn || text.find('|', 2) != borderColumn - 1) {
      return failure() << "row " << row + 1 << " does not end with its border in column "
                       << borderColumn;
    }
    // The match points into text, which refers to the caller's row and so outlives it.
    std::smatch match;
    if (!std::regex_match(text, match, std::regex(content[i].pattern))) {
      return failure() << "row " << row + 1 << " does not match " << content[i].pattern;
    }
    for (std::size_t n = 0; n < content[i].ranges.size(); ++n) {
      // Group 0 is the whole row, so range n belongs to group n + 1. The patterns capture at most
      // four digits, which std::stoi holds easily; a leading zero is accepted, "07" reading as 7.
      const int value = std::stoi(match[n + 1].str());
      const int low = content[i].ranges[n].lowest();
      const int high = content[i].ranges[n].highest();
      // Both ends of the range are allowed values.
      if (value < low || value > high) {
        return failure() << "row " << row + 1 << ": " << value << " is outside " << low << " to "
                         << high;
      }
    }
  }
  const Rows closing = {std::string(recordHeading), "", promptRow(enterPrompt)};
  for (std::size_t i = 0; i < closing.size(); ++i) {
    // Counts back from the end of the 13 rows: 13 - 3 + 0 is index 10, so the heading repeats on
    // row 11 and the prompt is on row 13.
    const std::size_t row = recordRows - closing.size() + i;
    if (rows[row] != closing[i]) {
      return failure() << "row " << row + 1 << " is not \"" << closing[i] << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

std::string describe(const Rows& rows) {
  std::ostringstream out;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // Numbers start at 1, and those below 10 get a leading blank so that the bars line up.
    out << (row + 1 < 10 ? " " : "") << row + 1 << "|" << rows[row] << "\n";
  }
  return out.str();
}

}  // namespace vorlix::e2e
