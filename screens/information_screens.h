#pragma once

#include "console/console.h"

namespace vorlix {

/// The About box, drawn in the colour that the menu left set; prompt on row 12.
void showAbout(Console& console);
/// The Help text, in red; prompt on row 22.
void showHelp(Console& console);
/// The Disclaimer, in red in the wide box; prompt on row 18.
void showDisclaimer(Console& console);

}  // namespace vorlix
