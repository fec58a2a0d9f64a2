#pragma once

#include <optional>
#include <string_view>

#include "base/errors.h"
#include "console/console_device.h"
#include "console/key_decoder.h"
#include "console/terminal_mode.h"
#include "console/terminal_renderer.h"

namespace vorlix {

/// The console's device when standard input and output are both terminals: raw mode, keys as
/// they are pressed, and the virtual screen painted with VT/xterm sequences at the top left of
/// the terminal, one buffered write for each update. A resize and a continue after Ctrl-Z
/// repaint it all. No alternate screen is used.
///
/// The end of the input is a hang-up of the terminal: read gives 0 once it has hung up, and EIO
/// once the other side of a pseudo-terminal has closed (a terminal window shut). Any other
/// failure to read is an error: FatalError("cannot read input: <reason>").
///
/// The terminal can go for good while the program runs, stops or waits for the foreground: it
/// hangs up while SIGHUP is ignored (`nohup`), or it is left in the hands of another process
/// group while the program's has no shell left to bring it back. Writing to it and setting it up
/// then fail with EIO. That is no error but the end of the input, as a hang-up that a read sees
/// is: nothing more is written or set, keys still decoded are handed out, then no more, and
/// finish() has nothing to do. Any other failure to write or to set up the terminal stays an
/// error, a FatalError.
///
/// A key that ends the pause, and any typed after it, stays in the terminal's input for the shell
/// to read once the program has ended, but Ctrl-D, which would end the shell: no Ctrl-D typed
/// during the pause or while the program leaves reaches it. Where the kernel lets the program put
/// keys back into the terminal's input (see TerminalMode::canReturnInput), Ctrl-D ends the pause
/// as any key does, and finish(), the last thing before the terminal is put back, reads what has
/// been typed and puts it back without Ctrl-D. Where it does not, the terminal discards Ctrl-D
/// from the start of the pause, which Ctrl-D then does not cut short; one typed ahead of the
/// pause stays.
class TerminalDevice final : public ConsoleDevice {
 public:
  /// Takes over the terminal on `input` and `output`; throws FatalError if it cannot, unless the
  /// terminal has gone already (the input has then ended before it began).
  TerminalDevice(int input, int output);
  ~TerminalDevice() override;

  std::optional<Key> readKey(const VirtualScreen& screen) override;
  void pause(const VirtualScreen& screen, std::chrono::milliseconds duration) override;
  void screenClearing(const VirtualScreen&) override {}
  /// Paints the last screen, then resets the colours: a blank screen is cleared in the
  /// terminal's own colours, any other is left standing with the cursor on a fresh line.
  void finish(const VirtualScreen& screen) override;

 private:
  /// Acts on a resize or a continue, then sends what changed on the screen; starts again, with
  /// everything, when a continue comes in while it writes.
  void paint(const VirtualScreen& screen);
  /// Writes `bytes` to the terminal. Returns false, with the rest unsent, once a continue after a
  /// stop is pending: the terminal's contents are then unknown, and the program may be in the
  /// background, where it must not write over the shell's screen.
  bool send(std::string_view bytes);
  /// Reads the next byte the terminal has sent into the decoder; notes when the input has ended.
  void readInput();
  /// Whether `error`, from writing to the terminal or setting it up, is the terminal having gone;
  /// if so, notes that the input has ended and nothing more is to be written.
  bool takeAsGone(const FatalError& error);
  TerminalSize querySize() const;

  int input_;
  int output_;
  std::optional<TerminalMode> mode_;  // empty only when the terminal had gone at the start
  TerminalSize size_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  std::optional<Key> held_;  // a key taken from the decoder by pause() and not yet read
  bool inputEnded_ = false;
  bool gone_ = false;  // the terminal has gone: nothing more is written to it or set
  bool finished_ = false;
};

}  // namespace vorlix
