#pragma once

#include <cstdint>
#include <string_view>

#include "base/errors.h"
#include "console/console_device.h"
#include "console/errors.h"
#include "console/virtual_screen.h"

namespace vorlix {

/// The text screen and keyboard services that every screen of the program uses. All output goes
/// to the virtual screen; the device shows it and supplies the typed keys.
class Console {
 public:
  explicit Console(ConsoleDevice& device) : device_(device) {}

  /// Blanks all 25 rows in the current colours; the cursor goes to row 1, column 1.
  void clearScreen();
  /// Sets the foreground colour for later output; the background stays.
  void setForeground(Colour colour) { screen_.setForeground(colour); }
  /// Places the cursor without writing anything. Outside the screen it throws
  /// FatalError("Illegal function call").
  void moveCursor(int row, int column);
  /// Writes `text` at the cursor, which stays after its last character.
  void printText(std::string_view text) { screen_.writeItem(text); }
  /// Writes `text`, then moves to column 1 of the next row (scrolling from row 24).
  void printLine(std::string_view text);
  /// Writes `value` in the numeric output format (" 555 ", "-3 "), with no line end.
  void printInteger(std::int16_t value);
  /// Writes `prompt` as it stands and reads a typed line until it holds one number, which it
  /// returns. A refused line gets "Redo from start" (after "Overflow" for a number beyond the
  /// single-precision range) and the prompt again. Throws InputEnded when the input ends, and
  /// QuitTyped for Ctrl-D on an empty line.
  float readNumber(std::string_view prompt);
  /// Waits `seconds` seconds, or until a key is pressed; the key is left unread, for whoever reads
  /// next, but Ctrl-D on a terminal (see ConsoleDevice::pause). The last wait before leaving.
  void pauseSeconds(std::int32_t seconds);
  /// Shows the screen as the run leaves it. Called once, at the end.
  void finish() { device_.finish(screen_); }

  const VirtualScreen& screen() const { return screen_; }

 private:
  /// Reads one typed line, echoing it at the cursor. Throws InputEnded when the input ends, and
  /// QuitTyped for Ctrl-D on an empty line.
  std::string readLine();

  ConsoleDevice& device_;
  VirtualScreen screen_;
};

}  // namespace vorlix
