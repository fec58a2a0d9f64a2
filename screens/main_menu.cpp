#include "screens/main_menu.h"

#include <array>
#include <string_view>

#include "screens/information_screens.h"
#include "screens/narrow_box.h"
#include "screens/personal_info.h"

namespace vorlix {
namespace {

constexpr std::array<std::string_view, 12> menuRows = {
    "",
    narrowTitleRow,
    narrowFrameRow,
    " | 1. Create fake male info.       |",
    " | 2. Create fake female info.     |",
    " | 3. About.                       |",
    " | 4. Help.                        |",
    " | 5. Disclaimer.                  |",
    " | 6. Quit.                        |",
    narrowFrameRow,
    narrowTitleRow,
    "",
};

// "Vorlix v3.0", a blank and the 15-character credit of its maker.
constexpr std::string_view signOffLine = "Vorlix v3.0 (C) 2026 Quarle";
constexpr int signOffRow = 12;
constexpr int signOffColumn = 26;
constexpr std::int32_t signOffSeconds = 2;

}  // namespace

void runMainMenu(Console& console, RecordGenerator& generator) {
  try {
    for (;;) {
      console.clearScreen();
      console.setForeground(boxColour);
      for (const std::string_view row : menuRows) console.printLine(row);
      console.setForeground(promptColour);
      const float choice = console.readNumber(" Choose. ");
      console.setForeground(boxColour);
      if (choice == 1.0F) {
        showPersonalInfo(console, generator, FirstNameList::male);
      } else if (choice == 2.0F) {
        showPersonalInfo(console, generator, FirstNameList::female);
      } else if (choice == 3.0F) {
        showAbout(console);
      } else if (choice == 4.0F) {
        showHelp(console);
      } else if (choice == 5.0F) {
        showDisclaimer(console);
      } else if (choice == 6.0F) {
        showSignOff(console);
        return;
      }
    }
  } catch (const InputEnded&) {
    // Nothing more will be typed: the run ends with the screen as it stands.
  }
}

void waitForEnter(Console& console) {
  console.setForeground(promptColour);
  console.readNumber(" Press enter. ");
}

void showSignOff(Console& console) {
  console.clearScreen();
  console.setForeground(promptColour);
  console.moveCursor(signOffRow, signOffColumn);
  console.printLine(signOffLine);
  console.pauseSeconds(signOffSeconds);
  console.clearScreen();
}

}  // namespace vorlix
