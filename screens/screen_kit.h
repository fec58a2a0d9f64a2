#pragma once

#include <string_view>

#include "console/console.h"
#include "console/virtual_screen.h"

// The product's title on every screen: its name and the version that the build passes on as
// VORLIX_VERSION ("3.0"). A macro, so that the screens' fixed rows can be put together from it
// when the program is built.
#define VORLIX_TITLE "Vorlix v" VORLIX_VERSION

namespace vorlix {

inline constexpr std::string_view productTitle = VORLIX_TITLE;

// The narrow box that frames the menu, the record screen, About and Help: every row is one
// fixed string written whole from column 1, with its bars in columns 2 and 36. A content row is
// " | " and 32 characters of text padded with blanks, then "|". The title row is one column
// shorter than the frame rows.
inline constexpr std::string_view narrowTitleRow = "  ----------=" VORLIX_TITLE "=----------";
inline constexpr std::string_view narrowFrameRow = " |                                 |";
static_assert(narrowTitleRow.size() == narrowFrameRow.size() - 1);

// Boxes are drawn in red, prompts wait in light grey.
inline constexpr Colour boxColour = Colour::red;
inline constexpr Colour promptColour = Colour::lightGrey;

/// The closing prompt of every screen: reads a number at " Press enter. " in light grey and
/// throws it away. Enter alone is 0, so it returns.
void waitForEnter(Console& console);

}  // namespace vorlix
