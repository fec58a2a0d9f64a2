#include "console/terminal_mode.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "console/console.h"
#include "console/test_terminal.h"

namespace vorlix {
namespace {

void (*handlerOf(int signal))(int) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

class TerminalModeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(terminal_.ok()); }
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
  }
  EXPECT_TRUE(sameModes(terminal_.modes(), before));
  EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGTSTP), SIG_DFL);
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

TEST_F(TerminalModeTest, AResizeRaisesAFlagOnce) {
  TerminalMode mode(terminal_.slave(), terminal_.slave());
  EXPECT_FALSE(mode.takeResized());
  ::raise(SIGWINCH);
  EXPECT_TRUE(mode.takeResized());
  EXPECT_FALSE(mode.takeResized());
}

}  // namespace
}  // namespace vorlix
