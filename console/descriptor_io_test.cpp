#include "console/descriptor_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/test_deadline.h"
#include "console/test_descriptors.h"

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
  }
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

// How many times the test's SIGUSR1 handler has run.
std::atomic<int> signalsHandled{0};

/// Sends SIGUSR1 to a thread again and again until stopped. A signal that arrives before the
/// thread has begun to wait is handled and lost, so one signal alone could leave it waiting.
class Signaller {
 public:
  explicit Signaller(pthread_t target)
      : thread_([this, target] {
          std::unique_lock lock(mutex_);
          while (!stop_) {
            ::pthread_kill(target, SIGUSR1);
            stopped_.wait_for(lock, resendAfter, [this] { return stop_; });
          }
        }) {}
  Signaller(const Signaller&) = delete;
  Signaller& operator=(const Signaller&) = delete;
  ~Signaller() { stop(); }

  /// No signal is sent after this returns.
  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    stopped_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  static constexpr milliseconds resendAfter{20};

  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread thread_;  // last, so that it starts once the members it uses exist
};

class WaitForInputSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct sigaction action {};
    action.sa_handler = [](int) { ++signalsHandled; };
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &old_), 0);
    signalsHandled = 0;
  }
  // Every Signaller of a test has stopped before this runs, so no signal meets the old action.
  void TearDown() override { ::sigaction(SIGUSR1, &old_, nullptr); }

  const TestDeadline deadline_;
  Pipe pipe_;
  const pthread_t self_ = ::pthread_self();

 private:
  struct sigaction old_ {};
};

TEST_F(WaitForInputSignalTest, ASignalInterruptsTheWait) {
  Signaller signaller(self_);
  const WaitResult result = waitForInput(pipe_.readEnd.get(), milliseconds(5000));
  signaller.stop();
  EXPECT_EQ(result, WaitResult::interrupted);
}

TEST_F(WaitForInputSignalTest, TheDeadlineFormWaitsOnAfterASignalWhenAskedTo) {
  int calls = 0;
  const auto start = std::chrono::steady_clock::now();
  Signaller signaller(self_);
  const bool ready = waitForInputUntil(pipe_.readEnd.get(), start + milliseconds(100), [&] {
    ++calls;
    return true;
  });
  signaller.stop();
  EXPECT_FALSE(ready);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
  EXPECT_GE(calls, 1);
  EXPECT_LE(calls, signalsHandled.load()) << "asked about a signal that never came";
}

TEST_F(WaitForInputSignalTest, TheDeadlineFormGivesUpAtASignalWhenAskedTo) {
  int calls = 0;
  const auto deadline = std::chrono::steady_clock::now() + milliseconds(5000);
  Signaller signaller(self_);
  const bool ready = waitForInputUntil(pipe_.readEnd.get(), deadline, [&] {
    ++calls;
    return false;
  });
  signaller.stop();
  EXPECT_FALSE(ready);
  EXPECT_LT(std::chrono::steady_clock::now(), deadline);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vorlix
