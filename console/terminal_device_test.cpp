#include "console/terminal_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "base/errors.h"
#include "base/test_descriptors.h"
#include "base/test_terminal.h"

namespace vorlix {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// What an empty screen's first paint sends.
constexpr char firstPaint[] = "\x1b[0;37;40m\x1b[H\x1b[2J";

class TerminalDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(terminal_.ok()); }

  // Every test here waits on the terminal; none should take more than a fraction of this.
  Watchdog watchdog_{std::chrono::seconds(10)};
  PseudoTerminal terminal_;
  VirtualScreen screen_;
};

TEST_F(TerminalDeviceTest, PaintsBeforeWaitingAndDecodesWhatIsTyped) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  screen_.writeItem(" Choose. ");
  terminal_.type("1\x1b[D\x1b[3~\r");
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::character, '1'}));
  EXPECT_EQ(terminal_.output(), "\x1b[0;37;40m\x1b[H\x1b[2J Choose. ");
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::left}));
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::del}));
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::enter}));
}

TEST_F(TerminalDeviceTest, ALoneEscComesAfterAShortWait) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  terminal_.type("\x1b");
  const auto start = steady_clock::now();
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::escape}));
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, KeyDecoder::escapeWait);
  EXPECT_LT(waited, milliseconds(500));
}

TEST_F(TerminalDeviceTest, AHangUpEndsTheInput) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  terminal_.type("7");
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::character, '7'}));
  EXPECT_EQ(terminal_.output(), firstPaint) << "written before the first paint";
  terminal_.hangUp();
  EXPECT_EQ(device.readKey(screen_), std::nullopt);
  EXPECT_EQ(device.readKey(screen_), std::nullopt);
  // The last screen has nowhere to go, and that is no error: the terminal has gone.
  screen_.writeItem("last");
  EXPECT_NO_THROW(device.pause(screen_, std::chrono::seconds(60)));
  EXPECT_NO_THROW(device.finish(screen_));
}

TEST_F(TerminalDeviceTest, AWriteErrorThatIsNoHangUpIsFatalAndNamed) {
  // The device writes to a descriptor that stops being the terminal once it is set up.
  Descriptor output(::dup(terminal_.slave()));
  TerminalDevice device(terminal_.slave(), output.get());
  const Descriptor full(::open("/dev/full", O_WRONLY));
  ASSERT_GE(::dup2(full.get(), output.get()), 0);
  try {
    device.readKey(screen_);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& error) {
    EXPECT_STREQ(error.what(), "cannot write output: No space left on device");
  }
}

TEST_F(TerminalDeviceTest, AKeyEndsThePauseAndStaysToBeRead) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  // The key comes once the pause has painted, which it does just before it waits.
  std::string painted;
  std::thread user([&] {
    painted = terminal_.output(milliseconds(5000));
    terminal_.type("x");
  });
  const auto start = steady_clock::now();
  device.pause(screen_, std::chrono::seconds(60));
  const auto waited = steady_clock::now() - start;
  user.join();
  EXPECT_EQ(painted, firstPaint);
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::character, 'x'}));
}

TEST_F(TerminalDeviceTest, APauseWithAKeyAlreadyTypedEndsAtOnce) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  terminal_.type("ab");
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::character, 'a'}));  // "b" is still queued
  const auto start = steady_clock::now();
  device.pause(screen_, std::chrono::seconds(60));  // only the key can end it before the watchdog
  EXPECT_LT(steady_clock::now() - start, milliseconds(500));
  EXPECT_EQ(device.readKey(screen_), (Key{KeyCode::character, 'b'}));
}

/// What waits in the terminal's input for whoever reads it next, read without waiting.
std::string waitingInput(int terminal) {
  std::string waiting;
  pollfd input{terminal, POLLIN, 0};
  char byte = 0;
  while (::poll(&input, 1, 0) == 1 && ::read(terminal, &byte, 1) == 1) waiting += byte;
  return waiting;
}

/// Whether `count` bytes wait in the terminal's input within a few seconds: what is typed at the
/// other side reaches it a moment later.
bool queued(int terminal, int count) {
  const auto deadline = steady_clock::now() + std::chrono::seconds(5);
  int waiting = 0;
  while (::ioctl(terminal, FIONREAD, &waiting) == 0 && waiting < count) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(1));  // the interval of a condition wait
  }
  return waiting >= count;
}

/// How the kernel stands to a program that would put keys back into the terminal's input.
enum class KeysReturned {
  allowed,  // its controlling terminal, where a program may, unless the kernel refuses all
  refused,  // not its controlling terminal, without the privilege that could do it anyway
};

/// Runs `body` in a child process that stands to the terminal as `keys` says, and returns what
/// it reports: nothing when all went as it should.
std::string inChild(PseudoTerminal& terminal, KeysReturned keys,
                    const std::function<std::string()>& body) {
  Pipe report;
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(10);  // the fixture's watchdog stays with the parent
    std::string failure;
    if (keys == KeysReturned::allowed) {
      if (::setsid() < 0 || ::ioctl(terminal.slave(), TIOCSCTTY, 0) != 0) {
        failure = "cannot take the terminal as the controlling terminal";
      }
    } else if (::geteuid() == 0 && ::setuid(65534) != 0) {
      failure = "cannot give up root's privilege";
    }
    if (failure.empty()) {
      try {
        failure = body();
      } catch (const std::exception& error) {
        failure = error.what();
      }
    }
    const ssize_t written = ::write(report.writeEnd.get(), failure.data(), failure.size());
    ::_exit(written == static_cast<ssize_t>(failure.size()) ? 0 : 1);
  }
  report.writeEnd.reset();
  std::string failure = contentsOf(report.readEnd);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    failure += " (the child did not end well)";
  }
  return failure;
}

// Ctrl-D ends a shell that reads it on an empty line: none typed during the sign-off's pause or
// while the program leaves reaches the shell, and every other key typed then stays for it, in
// order. Where the program may put keys back, Ctrl-D ends the pause as any key does.
TEST_F(TerminalDeviceTest, ACtrlDThatEndsThePauseOrComesAfterItNeverReachesTheShell) {
  EXPECT_EQ(inChild(terminal_, KeysReturned::allowed,
                    [&]() -> std::string {
                      TerminalDevice device(terminal_.slave(), terminal_.slave());
                      std::thread user([&] {
                        terminal_.output(milliseconds(5000));
                        terminal_.type("\x04");
                      });
                      const auto start = steady_clock::now();
                      device.pause(screen_, std::chrono::seconds(60));
                      const auto waited = steady_clock::now() - start;
                      user.join();
                      if (waited > std::chrono::seconds(5)) return "Ctrl-D did not end the pause";
                      terminal_.type("x\x04y");  // while the program leaves
                      if (!queued(terminal_.slave(), 4)) return "the keys typed did not come";
                      device.finish(screen_);
                      const std::string waiting = waitingInput(terminal_.slave());
                      return waiting == "xy" ? "" : "left for the shell: " + waiting;
                    }),
            "");
}

// Where the kernel refuses to let a program put keys back, the terminal discards Ctrl-D from the
// start of the pause, which it then no longer cuts short.
TEST_F(TerminalDeviceTest, WhereKeysCannotBePutBackCtrlDIsDiscardedFromTheStartOfThePause) {
  EXPECT_EQ(inChild(terminal_, KeysReturned::refused,
                    [&]() -> std::string {
                      TerminalDevice device(terminal_.slave(), terminal_.slave());
                      std::thread user([&] {
                        terminal_.output(milliseconds(5000));
                        terminal_.type("\x04");
                      });
                      const auto start = steady_clock::now();
                      device.pause(screen_, milliseconds(300));
                      const auto waited = steady_clock::now() - start;
                      user.join();
                      if (waited < milliseconds(300)) return "Ctrl-D ended the pause";
                      terminal_.type("x\x04y");
                      if (!queued(terminal_.slave(), 2)) return "the keys typed did not come";
                      device.finish(screen_);
                      const std::string waiting = waitingInput(terminal_.slave());
                      return waiting == "xy" ? "" : "left for the shell: " + waiting;
                    }),
            "");
}

TEST_F(TerminalDeviceTest, AReadErrorIsFatalAndNamed) {
  // The device reads a descriptor that stops being the terminal once it is set up: one open
  // for writing only, which poll calls readable and read refuses.
  Descriptor input(::dup(terminal_.slave()));
  TerminalDevice device(input.get(), terminal_.slave());
  const Descriptor writeOnly(::open("/dev/null", O_WRONLY));
  ASSERT_GE(::dup2(writeOnly.get(), input.get()), 0);
  try {
    device.readKey(screen_);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& error) {
    EXPECT_STREQ(error.what(), "cannot read input: Bad file descriptor");
  }
}

/// The system call that process `pid` is blocked in; -1 while it runs or stands stopped outside
/// one.
long blockedIn(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long call = -1;
  return file >> call ? call : -1;
}

// Ctrl-Z while a paint waits on a terminal that takes no output (its output stopped, as by
// Ctrl-S on a terminal that keeps flow control): the write has sent nothing when the stop
// interrupts it, and it fails with EINTR. Continued, the device paints again, all of it.
TEST_F(TerminalDeviceTest, AStopThatInterruptsAWriteBeforeItsFirstByteIsNotAnError) {
  Pipe ready;
  Pipe go;
  Pipe failure;
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);  // a group of its own, not orphaned, so that the stop stops it
    std::string what;
    try {
      TerminalDevice device(terminal_.slave(), terminal_.slave());
      VirtualScreen screen;
      screen.writeItem("whole");
      char byte = 0;
      if (::write(ready.writeEnd.get(), "r", 1) != 1 || ::read(go.readEnd.get(), &byte, 1) != 1) {
        ::_exit(2);
      }
      device.finish(screen);
    } catch (const FatalError& error) {
      what = error.what();
    }
    const ssize_t written = ::write(failure.writeEnd.get(), what.data(), what.size());
    ::_exit(what.empty() && written == 0 ? 0 : 1);
  }
  failure.writeEnd.reset();
  char byte = 0;
  ASSERT_EQ(::read(ready.readEnd.get(), &byte, 1), 1) << "the device was not set up";
  // The device has set the terminal up (which turns output on); now the output stops.
  ASSERT_EQ(::tcflow(terminal_.slave(), TCOOFF), 0);
  ASSERT_EQ(::write(go.writeEnd.get(), "g", 1), 1);
  while (blockedIn(child) != SYS_write) {
    std::this_thread::sleep_for(milliseconds(1));  // the interval of a condition wait
  }
  ASSERT_EQ(::kill(child, SIGTSTP), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the stop did not stop it";
  ASSERT_EQ(::tcflow(terminal_.slave(), TCOON), 0);
  ASSERT_EQ(::kill(child, SIGCONT), 0);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(contentsOf(failure.readEnd), "");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Nothing went out before the stop, not even the reset at the stop: all there is comes after.
  EXPECT_EQ(terminal_.output(), std::string(firstPaint) + "whole\x1b[0m\r\n");
}

TEST_F(TerminalDeviceTest, PauseWaitsItsTime) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  const auto start = steady_clock::now();
  device.pause(screen_, milliseconds(150));
  EXPECT_GE(steady_clock::now() - start, milliseconds(150));
}

TEST_F(TerminalDeviceTest, AResizeRepaintsForTheNewSize) {
  TerminalDevice device(terminal_.slave(), terminal_.slave());
  screen_.writeItem(std::string(80, 'r'));
  device.pause(screen_, milliseconds(0));
  EXPECT_EQ(terminal_.output(), "\x1b[0;37;40m\x1b[H\x1b[2J" + std::string(80, 'r') + "\x1b[2H");
  terminal_.resize(20, 30);
  ::raise(SIGWINCH);
  device.pause(screen_, milliseconds(0));
  EXPECT_EQ(terminal_.output(), "\x1b[0;37;40m\x1b[H\x1b[2J" + std::string(30, 'r') + "\x1b[2H");
}

TEST_F(TerminalDeviceTest, FinishLeavesABlankScreenClearedInTheTerminalsOwnColours) {
  {
    TerminalDevice device(terminal_.slave(), terminal_.slave());
    device.finish(screen_);
  }
  EXPECT_EQ(terminal_.output(), "\x1b[0m\x1b[H\x1b[2J");
}

TEST_F(TerminalDeviceTest, FinishLeavesOtherScreensStandingAndTheCursorOnAFreshLine) {
  {
    TerminalDevice device(terminal_.slave(), terminal_.slave());
    screen_.writeItem("left");
    device.finish(screen_);
  }
  EXPECT_EQ(terminal_.output(), "\x1b[0;37;40m\x1b[H\x1b[2Jleft\x1b[0m\r\n");
}

TEST_F(TerminalDeviceTest, LeavingWithoutFinishingStillResetsTheColours) {
  { TerminalDevice device(terminal_.slave(), terminal_.slave()); }
  EXPECT_EQ(terminal_.output(), "\x1b[0m\r\n");
}

}  // namespace
}  // namespace vorlix
