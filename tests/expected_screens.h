#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "generator/personal_record.h"

namespace vorlix::e2e {

/// A screen as a pipe or a capture shows it: its rows from the top, trailing blanks trimmed.
using Rows = std::vector<std::string>;

inline constexpr std::string_view narrowTitle = "  ----------=Vorlix v3.0=----------";
inline constexpr std::string_view narrowFrame = " |                                 |";
inline constexpr std::string_view wideTitle =
    "  --------------------------=Vorlix v3.0=--------------------------";
inline constexpr std::string_view wideFrame =
    " |                                                                 |";
inline constexpr std::string_view recordHeading = "  ------=Your Personal Info.=------";

inline constexpr std::string_view menuPrompt = " Choose. ";
inline constexpr std::string_view enterPrompt = " Press enter. ";
inline constexpr std::string_view signOffLine = "Vorlix v3.0 (C) 2026 Quarle";
inline constexpr int signOffRow = 12;
inline constexpr int signOffColumn = 26;

/// The record of the record screen's example: Samuel Walker of 2417 Maple St., New York, phone
/// (212) 347 - 6082, born 7 / 15 / 72, card " 0044 1234 5678 9012".
PersonalRecord exampleRecord();

/// `text` without its trailing blanks, as a row shows it.
std::string trimmed(std::string_view text);

/// `prompt` and what was typed after it, as the row shows it: trailing blanks trimmed.
std::string promptRow(std::string_view prompt, std::string_view typed = "");

/// The menu's rows 1 to 12, above its prompt.
Rows menuBox();
/// The rows above the " Press enter. " prompt of About, Help and the Disclaimer.
Rows aboutBox();
Rows helpBox();
Rows disclaimerBox();

/// `box` followed by its prompt row holding `typed`.
Rows withPrompt(Rows box, std::string_view prompt, std::string_view typed = "");
/// The menu with `typed` echoed after " Choose. ".
Rows menuScreen(std::string_view typed = "");
/// The sign-off: eleven empty rows, then the line from column 26.
Rows signOffScreen();

/// `rows` as an 80x25 screen leaves them once its rows 1 to 24 have scrolled to keep the last
/// of them on screen: only the last 24 stay.
Rows scrolledToFit(Rows rows);

/// What the program writes to a pipe for these screens: the rows of each up to its last row that
/// is not empty, each with a line end, and a form feed between one screen and the next.
std::string transcript(const std::vector<Rows>& screens);

/// Whether `rows` are a record screen ready for its " Press enter. " (13 rows, then only empty
/// ones): fixed rows exact, the drawn values by pattern and in range, and the right border of
/// rows 3 to 10 in column 36 with nothing but blanks between the content and it.
::testing::AssertionResult isRecordScreen(const Rows& rows);

/// The rows of one pipe screen, for messages.
std::string describe(const Rows& rows);

}  // namespace vorlix::e2e
