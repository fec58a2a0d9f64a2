#pragma once

#include <optional>

#include "console/console_device.h"
#include "console/key_decoder.h"
#include "console/terminal_mode.h"
#include "console/terminal_renderer.h"

namespace vorlix {

/// The console's device when standard input and output are both terminals: raw mode, keys as
/// they are pressed, and the virtual screen painted with VT/xterm sequences at the top left of
/// the terminal, one buffered write for each update. A resize and a continue after Ctrl-Z
/// repaint it all. No alternate screen is used.
class TerminalDevice final : public ConsoleDevice {
 public:
  /// Takes over the terminal on `input` and `output`; throws FatalError if it cannot.
  TerminalDevice(int input, int output);
  ~TerminalDevice() override;

  std::optional<Key> readKey(const VirtualScreen& screen) override;
  void pause(const VirtualScreen& screen, std::chrono::milliseconds duration) override;
  void screenClearing(const VirtualScreen&) override {}
  /// Paints the last screen, then resets the colours: a blank screen is cleared in the
  /// terminal's own colours, any other is left standing with the cursor on a fresh line.
  void finish(const VirtualScreen& screen) override;

 private:
  /// Acts on a resize or a continue, then sends what changed on the screen.
  void paint(const VirtualScreen& screen);
  /// Reads the next byte the terminal has sent into the decoder; notes when the input has ended.
  void readInput();
  TerminalSize querySize() const;

  int input_;
  int output_;
  TerminalMode mode_;
  TerminalSize size_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  std::optional<Key> held_;  // a key taken from the decoder by pause() and not yet read
  bool inputEnded_ = false;
  bool finished_ = false;
};

}  // namespace vorlix
