#include "base/descriptor_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "base/errors.h"
#include "base/test_deadline.h"
#include "base/test_descriptors.h"

namespace vorlix {
namespace {

using std::chrono::milliseconds;

TEST(WriteAllTest, WritesEverythingThroughAPipeThatFillsUp) {
  const TestDeadline deadline;
  Pipe pipe;
  // Non-blocking, so that a full pipe makes write fail with EAGAIN and writeAll must wait.
  ASSERT_EQ(::fcntl(pipe.writeEnd.get(), F_SETFL, O_NONBLOCK), 0);
  const std::string bytes(1 << 20, 'v');
  std::string received;
  std::thread reader([&] {
    char buffer[8192];
    for (ssize_t got; (got = ::read(pipe.readEnd.get(), buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  writeAll(pipe.writeEnd.get(), bytes);
  pipe.writeEnd.reset();
  reader.join();
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_EQ(received, bytes);
}

TEST(WriteAllTest, FailuresAreFatalAndNamed) {
  const Descriptor full(::open("/dev/full", O_WRONLY));
  const Descriptor readOnly = memoryFile();
  const Descriptor readOnlyView(
      ::open(("/proc/self/fd/" + std::to_string(readOnly.get())).c_str(), O_RDONLY));
  const struct {
    int fd;
    const char* message;
  } cases[] = {
      {full.get(), "cannot write output: No space left on device"},
      {readOnlyView.get(), "cannot write output: Bad file descriptor"},
      {-1, "cannot write output: Bad file descriptor"},
  };
  for (const auto& c : cases) {
    try {
      writeAll(c.fd, "text");
      ADD_FAILURE() << c.message << ": nothing was thrown";
    } catch (const FatalError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    // The same failure, told by its result alone.
    EXPECT_FALSE(tryWriteAll(c.fd, "text")) << c.message;
  }
  const Descriptor null(::open("/dev/null", O_WRONLY));
  EXPECT_TRUE(tryWriteAll(null.get(), "text"));
}

TEST(WaitForInputTest, ReadyTimedOutAndHungUp) {
  const TestDeadline deadline;  // the waits without a timeout
  Pipe pipe;
  EXPECT_EQ(waitForInput(pipe.readEnd.get(), milliseconds(10)), WaitResult::timedOut);
  ASSERT_EQ(::write(pipe.writeEnd.get(), "x", 1), 1);
  EXPECT_EQ(waitForInput(pipe.readEnd.get(), milliseconds(-1)), WaitResult::ready);
  char byte;
  ASSERT_EQ(::read(pipe.readEnd.get(), &byte, 1), 1);
  pipe.writeEnd.reset();
  EXPECT_EQ(waitForInput(pipe.readEnd.get(), milliseconds(-1)), WaitResult::ready)
      << "a hang-up ends the wait";
}

TEST(WaitForInputTest, ASignalInterruptsTheWait) {
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  struct sigaction old {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &old), 0);
  // The signal is blocked and raised before each wait, as if it had landed just before it; the
  // wait's own mask lets it in, so it must end the wait rather than wait for the next one.
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigset_t outside;
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, &usr1, &outside), 0);
  sigset_t during = outside;
  sigdelset(&during, SIGUSR1);
  Pipe pipe;
  ::raise(SIGUSR1);
  EXPECT_EQ(waitForInput(pipe.readEnd.get(), std::chrono::seconds(10), &during),
            WaitResult::interrupted);

  // The deadline form waits on after a signal when asked to.
  ::raise(SIGUSR1);
  int signals = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(waitForInputUntil(
      pipe.readEnd.get(), start + milliseconds(100),
      [&] {
        ++signals;
        return true;
      },
      &during));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
  EXPECT_EQ(signals, 1);
  // And gives up when not.
  ::raise(SIGUSR1);
  const auto again = std::chrono::steady_clock::now();
  EXPECT_FALSE(waitForInputUntil(
      pipe.readEnd.get(), again + std::chrono::seconds(10), [] { return false; }, &during));
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(5));
  ::sigprocmask(SIG_SETMASK, &outside, nullptr);
  ::sigaction(SIGUSR1, &old, nullptr);
}

}  // namespace
}  // namespace vorlix
