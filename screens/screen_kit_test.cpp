/*
 * Feeds scripted keys to a console and checks the closing prompt's text, its colour and how much
 * input it takes.
 */
#include "screens/screen_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted_device.h"

namespace vorlix {
namespace {

using Rows = std::vector<std::string>;

TEST(ScreenKitTest, WaitForEnterTakesOneNumberAtItsPromptInGreyAndThrowsItAway) {
  for (const std::string typed : {"", "42", "-1.5"}) {
    // A second line stays typed ahead: waitForEnter reads one number and no more.
    ScriptedDevice device(typed + "\r9\r");
    Console console(device);
    // Starts from another colour, so the grey found below can only come from waitForEnter.
    console.setForeground(boxColour);
    waitForEnter(console);
    console.clearScreen();
    ASSERT_EQ(device.screens.size(), 1U) << '"' << typed << '"';
    const std::string prompt = " Press enter. " + typed;
    // Rows are compared without trailing blanks, so with nothing typed the prompt's last space is
    // missing.
    const std::string shown = typed.empty() ? " Press enter." : prompt;
    EXPECT_EQ(rowsOf(device.screens[0]), Rows{shown});
    EXPECT_EQ(coloursOf(device.screens[0]), Rows{std::string(shown.size(), '7')});
    EXPECT_EQ(console.readNumber(""), 9.0F) << '"' << typed << '"';
  }
}

}  // namespace
}  // namespace vorlix
