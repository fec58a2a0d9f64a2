#pragma once

#include <functional>
#include <vector>

namespace vorlix {

/// Raw mode on the terminal, and everything that puts the terminal back on every way out.
///
/// While it lives, the terminal hands over each key as it is pressed, without echo or line
/// editing, and output goes out unchanged; Ctrl-C, Ctrl-\ and Ctrl-Z still raise their signals.
/// Each step of the setup records its undo, and the destructor runs them in reverse. SIGINT,
/// SIGTERM, SIGHUP, SIGQUIT and the crash signals restore the terminal and then take their
/// default action, so the exit status still tells the signal. Ctrl-Z restores the terminal
/// before the program stops. A resize and a continue after a stop only raise flags, which the
/// owner reads with takeResized() and resumeIfContinued().
///
/// The signal handlers can reach only static storage, so one TerminalMode may exist at a time.
class TerminalMode {
 public:
  /// Enters raw mode on the terminal `input`; `output` is where a signal handler sends the
  /// sequence that resets the colours. Throws FatalError if the terminal cannot be set up.
  TerminalMode(int input, int output);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  /// Whether the terminal has changed size since the last call.
  bool takeResized();
  /// If the program was continued after a stop since the last call, enters raw mode again and
  /// returns true: what the terminal shows is then unknown and wants repainting.
  bool resumeIfContinued();

 private:
  void enterRawMode();
  /// Runs the recorded undo steps, the last first.
  void undo();

  int input_;
  std::vector<std::function<void()>> undo_;
};

}  // namespace vorlix
