#pragma once

#include <string>

#include "console/console_device.h"
#include "console/line_reader.h"

namespace vorlix {

/// The console's device when standard input or output is not a terminal. Typed lines come a line
/// at a time from the input. Each screen's visible text goes to the output when that screen is
/// cleared away and when the run ends: its rows without trailing blanks, without trailing empty
/// rows, screens separated by a form feed. No control sequence is ever written.
class PipeDevice final : public ConsoleDevice {
 public:
  PipeDevice(int input, int output);

  std::optional<Key> readKey(const VirtualScreen& screen) override;
  void pause(const VirtualScreen& screen, std::chrono::milliseconds duration) override;
  void screenClearing(const VirtualScreen& screen) override;
  void finish(const VirtualScreen& screen) override;

 private:
  /// Adds the screen's text to what is waiting to be written.
  void keep(const VirtualScreen& screen);
  /// Writes what is waiting, so that whoever reads the output sees it before the program waits.
  void flush();

  LineReader input_;
  int output_;
  std::string pending_;      // output not yet written
  bool keptScreen_ = false;  // a screen has been kept, so the next one needs a form feed before it
  std::string line_;         // the typed line being handed out as keys
  std::size_t nextKey_ = 0;
  bool lineOpen_ = false;  // line_ still owes its Enter
};

}  // namespace vorlix
