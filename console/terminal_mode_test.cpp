#include "console/terminal_mode.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "base/descriptor_io.h"
#include "base/errors.h"
#include "base/test_descriptors.h"
#include "base/test_terminal.h"

namespace vorlix {
namespace {

void (*handlerOf(int signal))(int) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

bool blocked(int signal) {
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

class TerminalModeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(terminal_.ok()); }
  // The tests wait for children that stop and go on; none should take more than a moment.
  Watchdog watchdog_{std::chrono::seconds(10)};
  PseudoTerminal terminal_;
};

TEST_F(TerminalModeTest, RawWhileItLivesAndAsBeforeAfterwards) {
  const termios before = terminal_.modes();
  {
    TerminalMode mode(terminal_.slave(), terminal_.slave());
    const termios raw = terminal_.modes();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0U);
    EXPECT_NE(raw.c_lflag & ISIG, 0U) << "Ctrl-C must stay a signal";
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0U);
    EXPECT_EQ(raw.c_oflag & OPOST, 0U);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_NE(handlerOf(SIGINT), SIG_DFL);
    EXPECT_NE(handlerOf(SIGWINCH), SIG_DFL);
    // The continue and the resize wait blocked for the loop's waits; the stop and the fatal
    // signals are never held back.
    EXPECT_TRUE(blocked(SIGCONT));
    EXPECT_TRUE(blocked(SIGWINCH));
    EXPECT_FALSE(blocked(SIGTSTP));
    EXPECT_FALSE(blocked(SIGTERM));
    EXPECT_FALSE(sigismember(mode.signalMask(), SIGCONT));
    EXPECT_FALSE(sigismember(mode.signalMask(), SIGWINCH));
  }
  EXPECT_TRUE(sameModes(terminal_.modes(), before));
  EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGTSTP), SIG_DFL);
  EXPECT_FALSE(blocked(SIGCONT));
  EXPECT_FALSE(blocked(SIGWINCH));
}

TEST_F(TerminalModeTest, ASignalTheShellIgnoresStaysIgnored) {
  ::signal(SIGHUP, SIG_IGN);
  {
    TerminalMode mode(terminal_.slave(), terminal_.slave());
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
  }
  ::signal(SIGHUP, SIG_DFL);
}

TEST_F(TerminalModeTest, NotATerminalIsFatal) {
  Pipe pipe;
  EXPECT_THROW(TerminalMode(pipe.readEnd.get(), pipe.writeEnd.get()), FatalError);
  EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
}

TEST_F(TerminalModeTest, AFatalSignalRestoresTheTerminalAndStillKills) {
  const termios before = terminal_.modes();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    const pid_t child = ::fork();
    if (child == 0) {
      TerminalMode mode(terminal_.slave(), terminal_.slave());
      ::raise(signal);
      ::_exit(0);  // not reached: the signal's default action ends the child
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << signal;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
    }
    EXPECT_TRUE(sameModes(terminal_.modes(), before)) << signal;
    EXPECT_EQ(terminal_.output(), "\x1b[0m\r\n") << signal;
  }
}

TEST_F(TerminalModeTest, CtrlZStopsWithTheTerminalRestoredAndContinuesRaw) {
  const termios before = terminal_.modes();
  const pid_t child = ::fork();
  if (child == 0) {
    // A process group of its own, with its parent outside it: the kernel discards a stop signal
    // sent to an orphaned group, as the tests' own group is when run without job control.
    ::setpgid(0, 0);
    TerminalMode mode(terminal_.slave(), terminal_.slave());
    ::raise(SIGTSTP);
    // Continued: raw mode comes back when the owner asks, and only once.
    const bool resumed = mode.resumeIfContinued();
    const bool raw = (terminal_.modes().c_lflag & ICANON) == 0;
    ::_exit(resumed && raw && !mode.resumeIfContinued() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(sameModes(terminal_.modes(), before)) << "stopped with the terminal raw";
  ::kill(child, SIGCONT);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A signal that lands while the loop paints, after it has looked at the flags and before it
// waits, must still end the wait at once rather than being noticed at the next key.
TEST_F(TerminalModeTest, ASignalThatLandsJustBeforeTheWaitEndsIt) {
  TerminalMode mode(terminal_.slave(), terminal_.slave());
  for (const int signal : {SIGWINCH, SIGCONT}) {
    ::raise(signal);
    // Far longer than the watchdog allows: only the signal can end it in time.
    EXPECT_EQ(waitForInput(terminal_.slave(), std::chrono::minutes(1), mode.signalMask()),
              WaitResult::interrupted)
        << signal;
  }
  EXPECT_TRUE(mode.takeResized());
  EXPECT_TRUE(mode.resumeIfContinued());
}

// Ctrl-D as the terminal's flow-control START, and its STOP too, so that no other key stops the
// output: the kernel discards it, every other byte (Ctrl-S and Ctrl-Q among them) is read, and
// the output runs on. It outlasts a stop and a continue, and goes with the raw mode.
TEST_F(TerminalModeTest, DiscardingCtrlDLeavesEveryOtherKeyAndTheOutputRunning) {
  const termios before = terminal_.modes();
  {
    TerminalMode mode(terminal_.slave(), terminal_.slave());
    mode.discardControlD();
    ::raise(SIGCONT);
    ASSERT_TRUE(mode.resumeIfContinued());  // raw mode set again
    terminal_.type(
        "a\x13\x04\x11"
        "b\x04");
    std::string read;
    while (read.size() < 4 &&
           waitForInput(terminal_.slave(), std::chrono::seconds(5)) == WaitResult::ready) {
      char byte = 0;
      if (::read(terminal_.slave(), &byte, 1) != 1) break;
      read += byte;
    }
    EXPECT_EQ(read,
              "a\x13\x11"
              "b");
    EXPECT_EQ(waitForInput(terminal_.slave(), std::chrono::milliseconds(50)), WaitResult::timedOut);
    ASSERT_EQ(::write(terminal_.slave(), "out", 3), 3);
    EXPECT_EQ(terminal_.output(), "out");
  }
  EXPECT_TRUE(sameModes(terminal_.modes(), before));
}

TEST_F(TerminalModeTest, AResizeRaisesAFlagOnce) {
  TerminalMode mode(terminal_.slave(), terminal_.slave());
  EXPECT_FALSE(mode.takeResized());
  ::raise(SIGWINCH);
  EXPECT_TRUE(mode.takeResized());
  EXPECT_FALSE(mode.takeResized());
}

}  // namespace
}  // namespace vorlix
