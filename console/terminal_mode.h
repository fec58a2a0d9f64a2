#pragma once

#include <signal.h>

#include <functional>
#include <vector>

namespace vorlix {

/// Raw mode on the terminal, and everything that puts the terminal back on every way out.
///
/// While it lives, the terminal hands over each key as it is pressed, without echo or line
/// editing and without any input translation (CR stays CR, whatever `stty` had set), and output
/// goes out unchanged; Ctrl-C, Ctrl-\ and Ctrl-Z still raise their signals.
/// Each step of the setup records its undo, and the destructor runs them in reverse. SIGINT,
/// SIGTERM, SIGHUP, SIGQUIT and the crash signals restore the terminal and then take their
/// default action at once, so the exit status still tells the signal. Ctrl-Z restores the
/// terminal before the program stops. A resize and a continue after a stop only raise flags,
/// which the owner reads with takeResized() and resumeIfContinued().
///
/// Job control is never an error. Started in the background (`vorlix &`), the constructor waits,
/// stopped by the terminal as any background job that changes it is, until a shell brings the
/// program to the foreground; continued in the background (`bg`), resumeIfContinued() stops it
/// the same way until `fg`. It does so even when the program was started with SIGTTOU ignored or
/// blocked: it never changes a terminal whose foreground belongs to another process group. A
/// set-up call that a signal interrupts is made again.
///
/// SIGCONT and SIGWINCH are blocked while it lives except inside waits that pass signalMask() to
/// ppoll, and for a moment each time the flags are read: whenever they land, they are seen by
/// the next wait or the next look at the flags, never lost in between. The stop and the fatal
/// signals are not blocked, so they act at once even while a write to a terminal that does not
/// read is stuck.
///
/// The signal handlers can reach only static storage, so one TerminalMode may exist at a time.
class TerminalMode {
 public:
  /// Enters raw mode on the terminal `input`; `output` is where a signal handler sends the
  /// sequence that resets the colours. Throws FatalError, with the failed call's errno as its
  /// cause, if the terminal cannot be set up.
  TerminalMode(int input, int output);
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  /// Whether the terminal has changed size since the last call.
  bool takeResized();
  /// If the program was continued after a stop since the last call, enters raw mode again and
  /// returns true: what the terminal shows is then unknown and wants repainting. Continued in the
  /// background, it stays stopped in here until brought to the foreground. Throws FatalError as
  /// the constructor does.
  bool resumeIfContinued();
  /// Whether a continue has come that resumeIfContinued() has not yet acted on: what is being
  /// written then goes to a terminal whose contents are unknown, and may go out in the background.
  bool continuePending();

  /// The signal mask for a wait: the program's own, with the continue and the resize let in.
  const sigset_t* signalMask() const { return &waitMask_; }

  /// Ctrl-D, the byte 0x04, ends a shell that reads it on an empty line, so none that is typed
  /// while the program leaves must reach the shell. These keep it from it and leave every other
  /// key for the shell to read.
  ///
  /// Whether bytes read from the terminal can be put back into its input (TIOCSTI), for whoever
  /// reads it next. Linux allows it on the program's controlling terminal, unless it refuses it
  /// to every program without CAP_SYS_ADMIN (dev.tty.legacy_tiocsti off, as Linux 6.2 and later
  /// may have it).
  bool canReturnInput() const;
  /// From now until the terminal is put back, the terminal itself discards every Ctrl-D typed:
  /// the kernel takes it as its flow-control START character (with output running, one that does
  /// nothing), so it is never read and ends no wait. A Ctrl-D already waiting stays. Throws
  /// FatalError as the constructor does.
  void discardControlD();
  /// Reads all that waits in the terminal's input and puts it back in order, every Ctrl-D left
  /// out. Only where canReturnInput(); throws FatalError("cannot return typed keys: <reason>")
  /// if a byte cannot be put back after all.
  void dropWaitingControlD();

 private:
  void enterRawMode();
  /// Lets the blocked signals that are pending run their handlers now.
  void deliverPending();
  /// Runs the recorded undo steps, the last first.
  void undo();

  int input_;
  bool discardingControlD_ = false;
  sigset_t blocked_{};   // the signals blocked outside waits
  sigset_t waitMask_{};  // the mask during a wait
  std::vector<std::function<void()>> undo_;
};

}  // namespace vorlix
