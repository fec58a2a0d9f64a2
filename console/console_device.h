#pragma once

#include <chrono>
#include <optional>

#include "console/key_decoder.h"
#include "console/virtual_screen.h"

namespace vorlix {

/// What the console is attached to: a terminal, a pipe, or a test's script. The console keeps
/// the screen; a device shows it and supplies the keys. A device reports an output failure by
/// throwing FatalError.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  /// Makes `screen` visible if it must be before waiting, then returns the next key.
  /// nullopt: the input has ended and no key will ever come.
  virtual std::optional<Key> readKey(const VirtualScreen& screen) = 0;
  /// Makes `screen` visible, then waits until `duration` has passed or a key is waiting,
  /// reading nothing, so the key stays for whoever reads next. It is the last wait before the
  /// program leaves: on a terminal, no Ctrl-D typed from its start on reaches the shell after the
  /// program (see TerminalDevice).
  virtual void pause(const VirtualScreen& screen, std::chrono::milliseconds duration) = 0;
  /// `screen` is about to be cleared; it still shows what is going away.
  virtual void screenClearing(const VirtualScreen& screen) = 0;
  /// The run is over and `screen` is what it leaves behind.
  virtual void finish(const VirtualScreen& screen) = 0;
};

}  // namespace vorlix
