#include "console/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "console/errors.h"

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

// Resets the colours and leaves the cursor on a fresh line for the shell.
constexpr char resetSequence[] = "\x1b[0m\r\n";

/// Async-signal-safe: resets the colours and puts the terminal modes back. A failure here has
/// nowhere to be reported; the default action that follows ends the program either way.
void restoreFromHandler() {
  // The reset goes out first, while output is still sent unchanged.
  const char* next = resetSequence;
  std::size_t left = sizeof resetSequence - 1;
  while (left > 0) {
    const ssize_t written = ::write(shared.output, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  ::tcsetattr(shared.input, TCSANOW, &shared.saved);
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal wakes a blocked read or poll
  ::sigaction(signal, &action, nullptr);
}

/// Takes `signal`'s default action now: it was blocked while its handler ran.
void raiseWithDefault(int signal) {
  setAction(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

void onFatalSignal(int signal) {
  restoreFromHandler();
  raiseWithDefault(signal);
}

void onStop(int signal) {
  const int savedErrno = errno;
  restoreFromHandler();
  raiseWithDefault(signal);  // stops here until continued
  setAction(signal, onStop);
  continued = 1;
  errno = savedErrno;
}

void onContinue(int) { continued = 1; }
void onResize(int) { resized = 1; }

}  // namespace

TerminalMode::TerminalMode(int input, int output) : input_(input) {
  termios saved{};
  if (::tcgetattr(input, &saved) != 0) {
    throw FatalError(std::string("cannot set up the terminal: ") + std::strerror(errno));
  }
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

  try {
    enterRawMode();
  } catch (...) {
    undo();  // no destructor runs for an object whose constructor threw
    throw;
  }
  undo_.push_back([input, saved] { ::tcsetattr(input, TCSANOW, &saved); });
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
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);  // ISIG stays
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay queued.
  if (::tcsetattr(input_, TCSANOW, &raw) != 0) {
    throw FatalError(std::string("cannot set up the terminal: ") + std::strerror(errno));
  }
}

bool TerminalMode::takeResized() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

bool TerminalMode::resumeIfContinued() {
  if (continued == 0) return false;
  continued = 0;
  enterRawMode();
  return true;
}

}  // namespace vorlix
