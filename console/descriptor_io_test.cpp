#include "console/descriptor_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/test_descriptors.h"

namespace vorlix {
namespace {

using std::chrono::milliseconds;

TEST(WriteAllTest, WritesEverythingThroughAPipeThatFillsUp) {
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
  }
}

TEST(WaitForInputTest, ReadyTimedOutAndHungUp) {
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
  Pipe pipe;
  const pthread_t waiter = ::pthread_self();
  std::thread signaller([waiter] {
    std::this_thread::sleep_for(milliseconds(50));
    ::pthread_kill(waiter, SIGUSR1);
  });
  EXPECT_EQ(waitForInput(pipe.readEnd.get(), milliseconds(5000)), WaitResult::interrupted);
  signaller.join();

  // The deadline form waits on after a signal when asked to, and gives up when not.
  std::thread again([waiter] {
    std::this_thread::sleep_for(milliseconds(20));
    ::pthread_kill(waiter, SIGUSR1);
  });
  int signals = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(waitForInputUntil(pipe.readEnd.get(), start + milliseconds(100), [&] {
    ++signals;
    return true;
  }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
  EXPECT_EQ(signals, 1);
  again.join();
  ::sigaction(SIGUSR1, &old, nullptr);
}

}  // namespace
}  // namespace vorlix
