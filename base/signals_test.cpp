#include "base/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlix {
namespace {

// A handler that raises its signal again with the default action ends the process by that
// signal, as its parent sees it; a stop signal stops it until it is continued.
TEST(SignalsTest, AHandlerThatRaisesAgainEndsOrStopsAsTheSignalWould) {
  for (const int signal : {SIGTERM, SIGINT, SIGTSTP}) {
    SCOPED_TRACE(signal);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A group of its own, whose parent is in another group of the session: a stop signal to
      // a group with no such parent (an orphaned one, as a test runner may leave it) is dropped.
      ::setpgid(0, 0);
      struct sigaction action {};
      action.sa_handler = raiseWithDefaultAction;
      sigemptyset(&action.sa_mask);
      ::sigaction(signal, &action, nullptr);
      ::raise(signal);
      // Continued after a stop: the handler returns here.
      ::_exit(signal == SIGTSTP ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    if (signal == SIGTSTP) {
      ASSERT_TRUE(WIFSTOPPED(status));
      EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
      ::kill(child, SIGCONT);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), signal);
    }
  }
}

}  // namespace
}  // namespace vorlix
