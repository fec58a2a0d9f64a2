#include "console/terminal_mode.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <system_error>

#include "base/errors.h"
#include "base/signals.h"
#include "console/control_sequences.h"

namespace vorlix {
namespace {

/// What the signal handlers need. Written before any handler is installed and only read by them.
struct SignalShared {
  int input = -1;
  int output = -1;
  termios saved{};
};
SignalShared shared;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;

// Signals that end the program: the terminal is restored, then the default action runs.
constexpr std::array fatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                     SIGBUS, SIGFPE,  SIGILL, SIGABRT};

constexpr char controlD = 0x04;

// Signals that only raise a flag for the loop; blocked outside its waits.
constexpr std::array recordedSignals = {SIGCONT, SIGWINCH};

[[noreturn]] void setUpFailed() {
  const int cause = errno;
  throw FatalError(
      std::string("cannot set up the terminal: ") + std::system_category().message(cause), cause);
}

/// Whether the terminal is the program's to change: it is in the foreground, or job control does
/// not apply (the terminal is not its controlling terminal, or has no foreground job at all).
bool ownsTerminal(int fd) {
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground <= 0 || foreground == ::getpgrp();
}

/// Async-signal-safe: writes all of `bytes` to `fd` if it takes them without waiting; returns
/// whether it did.
bool writeWithoutWaiting(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

/// Async-signal-safe: resets the colours and puts the terminal modes back. Nothing here waits:
/// the reset is written without blocking, and TCSANOW does not wait for the output to drain. A
/// terminal that has stopped taking output has no room for the reset, and the shell's prompt
/// would come up in the program's colours: what it holds of the screen and has not yet shown is
/// then discarded (the screen is painted whole again after a continue, and matters no more after
/// the end), which leaves room for the reset, written again from its start. A failure has nowhere
/// to be reported; the default action that follows ends or stops the program either way.
void restoreFromHandler() {
  // Once the shell has the terminal it is in the shell's modes, and not the program's to touch.
  if (!ownsTerminal(shared.input)) return;
  // The reset goes out first, while output is still sent unchanged. The descriptor is shared
  // with the shell, so its flags are put back straight after.
  const int flags = ::fcntl(shared.output, F_GETFL);
  const bool madeNonBlocking = flags != -1 && (flags & O_NONBLOCK) == 0 &&
                               ::fcntl(shared.output, F_SETFL, flags | O_NONBLOCK) == 0;
  if (!writeWithoutWaiting(shared.output, sequences::leaveScreen)) {
    ::tcflush(shared.output, TCOFLUSH);
    writeWithoutWaiting(shared.output, sequences::leaveScreen);
  }
  if (madeNonBlocking) ::fcntl(shared.output, F_SETFL, flags);
  ::tcsetattr(shared.input, TCSANOW, &shared.saved);
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Should the shell take the terminal while a handler restores it, the terminal's SIGTTOU must
  // not stop the program halfway.
  sigaddset(&action.sa_mask, SIGTTOU);
  sigaddset(&action.sa_mask, SIGTTIN);
  action.sa_flags = 0;  // no SA_RESTART: a signal wakes a blocked read or poll
  ::sigaction(signal, &action, nullptr);
}

void onFatalSignal(int signal) {
  restoreFromHandler();
  raiseWithDefaultAction(signal);
}

void onStop(int signal) {
  const int savedErrno = errno;
  restoreFromHandler();
  raiseWithDefaultAction(signal);  // stops here until continued
  setAction(signal, onStop);
  // Continued, the loop hears of it through SIGCONT's handler. In a process group with no shell
  // left to continue it (an orphaned one) the kernel discards the stop and no SIGCONT comes:
  // this one then tells the loop to take the terminal back.
  ::raise(SIGCONT);
  errno = savedErrno;
}

void onContinue(int) { continued = 1; }
void onResize(int) { resized = 1; }

/// Returns once the program is in the foreground of the terminal `fd`, or job control does not
/// apply to it. tcflow(TCOON) changes nothing (it restarts only output that tcflow itself
/// stopped), but as a call that changes the terminal it has a background job stopped by SIGTTOU
/// until a shell brings it to the foreground, where the call is made again and succeeds.
///
/// A parent may have left SIGTTOU ignored or blocked, and then the terminal lets a background job
/// change it unstopped: the program would set raw mode and paint over the job in front. For the
/// time of the wait SIGTTOU takes its default action and is let through, so the program waits
/// stopped as any other background job does (the shell says "Stopped (tty output)") until `fg`.
/// Its disposition and the signal mask are put back afterwards.
void waitForForeground(int fd) {
  if (ownsTerminal(fd)) return;
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction oldAction {};
  ::sigaction(SIGTTOU, &stop, &oldAction);
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t oldMask;
  ::sigprocmask(SIG_UNBLOCK, &ttou, &oldMask);
  int failure = 0;
  while (!ownsTerminal(fd)) {
    if (::tcflow(fd, TCOON) != 0 && errno != EINTR) {
      // EIO: a background group that no shell is left to bring to the front.
      failure = errno;
      break;
    }
  }
  ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  ::sigaction(SIGTTOU, &oldAction, nullptr);
  if (failure != 0) {
    errno = failure;
    setUpFailed();
  }
}

}  // namespace

TerminalMode::TerminalMode(int input, int output) : input_(input) {
  waitForForeground(input);
  termios saved{};
  if (::tcgetattr(input, &saved) != 0) setUpFailed();
  shared.input = input;
  shared.output = output;
  shared.saved = saved;
  resized = 0;
  continued = 0;

  struct Handler {
    int signal;
    void (*handler)(int);
  };
  std::vector<Handler> handlers = {{SIGTSTP, onStop}, {SIGCONT, onContinue}, {SIGWINCH, onResize}};
  for (const int signal : fatalSignals) handlers.push_back({signal, onFatalSignal});
  for (const Handler& h : handlers) {
    struct sigaction old {};
    ::sigaction(h.signal, nullptr, &old);
    // A signal the shell told the program to ignore (nohup, say) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    setAction(h.signal, h.handler);
    undo_.push_back([signal = h.signal, old] { ::sigaction(signal, &old, nullptr); });
  }

  // Blocking the recorded signals outside the waits is what makes them impossible to miss: one
  // that lands while the loop paints stays pending, and ppoll, taking the block away as it
  // starts to wait, returns at once. A self-pipe would do the same with two more descriptors to
  // keep; this also lets a storm of resizes pass as one, without interrupting every write.
  sigemptyset(&blocked_);
  for (const int signal : recordedSignals) sigaddset(&blocked_, signal);
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &blocked_, &old);
  waitMask_ = old;
  for (const int signal : recordedSignals) sigdelset(&waitMask_, signal);
  undo_.push_back([old] { ::sigprocmask(SIG_SETMASK, &old, nullptr); });

  try {
    enterRawMode();
  } catch (...) {
    undo();  // no destructor runs for an object whose constructor threw
    throw;
  }
  undo_.push_back([input, saved] {
    // A failure here has nowhere left to be reported: the program is on its way out.
    while (::tcsetattr(input, TCSANOW, &saved) != 0 && errno == EINTR) {
    }
  });
}

TerminalMode::~TerminalMode() { undo(); }

void TerminalMode::undo() {
  while (!undo_.empty()) {
    undo_.back()();
    undo_.pop_back();
  }
}

void TerminalMode::enterRawMode() {
  termios raw = shared.saved;
  // Every input translation off, as cfmakeraw has it, whatever the modes were before: with
  // `stty igncr` or `inlcr` left on, Enter's CR would be dropped or become another byte.
  tcflag_t translations = IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | INPCK;
#ifdef IUCLC
  translations |= IUCLC;  // Linux's upper case to lower
#endif
  raw.c_iflag &= ~translations;
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);  // ISIG stays
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (discardingControlD_) {
    // Ctrl-D as both START and STOP: Linux takes a byte that is both as START, which restarts
    // output that was stopped and otherwise does nothing, and discards it either way. With STOP
    // left at ^S, or set to 0 for none (which Linux would take as NUL), a key would stop output.
    raw.c_iflag |= IXON;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXANY);
    raw.c_cc[VSTART] = controlD;
    raw.c_cc[VSTOP] = controlD;
  }
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay queued. Continued in the background, the
  // program waits stopped for the foreground first; a handler that runs meanwhile interrupts the
  // call, which is then made again.
  for (;;) {
    waitForForeground(input_);
    if (::tcsetattr(input_, TCSANOW, &raw) == 0) return;
    if (errno != EINTR) setUpFailed();
  }
}

void TerminalMode::deliverPending() {
  // Unblocked, a pending signal runs its handler before sigprocmask returns.
  ::sigprocmask(SIG_UNBLOCK, &blocked_, nullptr);
  ::sigprocmask(SIG_BLOCK, &blocked_, nullptr);
}

bool TerminalMode::takeResized() {
  deliverPending();
  if (resized == 0) return false;
  resized = 0;
  return true;
}

bool TerminalMode::resumeIfContinued() {
  if (!continuePending()) return false;
  continued = 0;
  enterRawMode();
  return true;
}

bool TerminalMode::continuePending() {
  deliverPending();
  return continued != 0;
}

bool TerminalMode::canReturnInput() const {
  // Asked with no byte to put back: the kernel checks that the call is allowed before it reads
  // the byte, so EFAULT says that it is, and nothing is put back. EIO (refused to every program
  // without CAP_SYS_ADMIN) and EPERM (not the controlling terminal) say that it is not.
  return ::ioctl(input_, TIOCSTI, nullptr) != 0 && errno == EFAULT;
}

void TerminalMode::discardControlD() {
  if (discardingControlD_) return;
  discardingControlD_ = true;
  enterRawMode();
}

void TerminalMode::dropWaitingControlD() {
  std::string waiting;
  for (;;) {
    pollfd input{input_, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0 || (input.revents & POLLIN) == 0) break;
    char byte = 0;
    const ssize_t got = ::read(input_, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // hung up, or gone: nobody is left to read the rest
    if (byte != controlD) waiting += byte;
  }
  for (const char byte : waiting) {
    if (::ioctl(input_, TIOCSTI, &byte) != 0) {
      const int cause = errno;
      throw FatalError(
          std::string("cannot return typed keys: ") + std::system_category().message(cause), cause);
    }
  }
}

}  // namespace vorlix
