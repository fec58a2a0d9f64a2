#include "base/progress_eraser.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "base/test_deadline.h"
#include "base/test_descriptors.h"

namespace vorlix {
namespace {

// What a child wrote on a pipe that stands for the terminal, and how it ended, after it showed
// a line of `length` under an eraser (or without one) and then got `signal`.
struct Ending {
  std::string written;
  int status = 0;
};

enum class Eraser { none, living, gone };

Ending endWith(int signal, std::size_t length, Eraser eraser, bool ignored = false) {
  const TestDeadline deadline;
  Pipe terminal;
  const pid_t child = ::fork();
  if (child == 0) {
    terminal.readEnd.reset();
    if (ignored) ::signal(signal, SIG_IGN);
    if (eraser != Eraser::none) {
      ProgressEraser living(terminal.writeEnd.get());
      living.showing(length);
      if (eraser == Eraser::living) ::raise(signal);
    }
    ::raise(signal);
    ::_exit(0);  // the signal did not end it
  }
  terminal.writeEnd.reset();
  Ending ending;
  char buffer[256];
  for (ssize_t got; (got = ::read(terminal.readEnd.get(), buffer, sizeof buffer)) > 0;) {
    ending.written.append(buffer, static_cast<std::size_t>(got));
  }
  ::waitpid(child, &ending.status, 0);
  return ending;
}

TEST(ProgressEraserTest, ASignalErasesTheLineThenEndsTheProgramAsItWould) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    const Ending ending = endWith(signal, 70, Eraser::living);
    EXPECT_EQ(ending.written, "\r" + std::string(70, ' ') + "\r");
    ASSERT_TRUE(WIFSIGNALED(ending.status));
    EXPECT_EQ(WTERMSIG(ending.status), signal);
  }
}

TEST(ProgressEraserTest, NoLineShownNothingWritten) {
  const Ending ending = endWith(SIGINT, 0, Eraser::living);
  EXPECT_EQ(ending.written, "");
  ASSERT_TRUE(WIFSIGNALED(ending.status));
  EXPECT_EQ(WTERMSIG(ending.status), SIGINT);
}

// Under nohup, say: the eraser leaves an ignored signal ignored.
TEST(ProgressEraserTest, AnIgnoredSignalStaysIgnored) {
  const Ending ending = endWith(SIGHUP, 10, Eraser::living, true);
  EXPECT_EQ(ending.written, "");
  ASSERT_TRUE(WIFEXITED(ending.status));
}

// Once the batch is over, a signal does what it did before, with no line to erase.
TEST(ProgressEraserTest, OnceItIsGoneTheSignalsActAsBefore) {
  const Ending ending = endWith(SIGTERM, 10, Eraser::gone);
  EXPECT_EQ(ending.written, "");
  ASSERT_TRUE(WIFSIGNALED(ending.status));
  EXPECT_EQ(WTERMSIG(ending.status), SIGTERM);
}

}  // namespace
}  // namespace vorlix
