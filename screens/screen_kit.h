#pragma once

#include <string_view>

#include "console/console.h"
#include "console/virtual_screen.h"

namespace vorlix {

// The narrow box that frames the menu, the record screen, About and Help: every row is one
// fixed string written whole from column 1, with its bars in columns 2 and 36. A content row is
// " | " and 32 characters of text padded with blanks, then "|". The title row is one column
// shorter than the frame rows.
inline constexpr std::string_view narrowTitleRow = "  ----------=Vorlix v3.0=----------";
inline constexpr std::string_view narrowFrameRow = " |                                 |";

// Boxes are drawn in red, prompts wait in light grey.
inline constexpr Colour boxColour = Colour::red;
inline constexpr Colour promptColour = Colour::lightGrey;

/// The closing prompt of every screen: reads a number at " Press enter. " in light grey and
/// throws it away. Enter alone is 0, so it returns.
void waitForEnter(Console& console);

}  // namespace vorlix
