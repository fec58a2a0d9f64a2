#include "batch/worker_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "base/test_deadline.h"

namespace vorlix {
namespace {

// Every task runs once, on no more threads than the pool has, and as many at once as it has.
TEST(WorkerPoolTest, EachTaskRunsOnceOnTheThreadsOfThePool) {
  const TestDeadline deadline;
  for (const unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(workers);
    WorkerPool pool(workers);
    EXPECT_EQ(pool.workers(), workers);
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::thread::id> threads;
    unsigned running = 0;
    unsigned mostAtOnce = 0;
    bool allRunning = false;
    unsigned done = 0;
    constexpr unsigned tasks = 200;
    for (unsigned task = 0; task < tasks; ++task) {
      pool.submit([&, task] {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        mostAtOnce = std::max(mostAtOnce, ++running);
        if (running == workers) allRunning = true;
        changed.notify_all();
        // The first tasks wait for one another, so that as many run at once as there are
        // threads; no more can.
        if (task < workers) changed.wait(lock, [&] { return allRunning; });
        --running;
        ++done;
        changed.notify_all();
      });
    }
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return done == tasks; });
    EXPECT_EQ(mostAtOnce, workers);
    EXPECT_LE(threads.size(), workers);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  }
}

// stop() waits for the task under way and drops those not begun, which are destroyed unrun;
// what is given after it is dropped too.
TEST(WorkerPoolTest, StopWaitsForTheTaskUnderWayAndDropsTheRest) {
  const TestDeadline deadline;
  WorkerPool pool(1);
  std::atomic<bool> started = false;
  std::atomic<bool> finished = false;
  std::atomic<int> ranAfter = 0;
  pool.submit([&] {
    started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
  });
  auto held = std::make_shared<int>(0);
  for (int task = 0; task < 10; ++task) pool.submit([&, held] { ++ranAfter; });
  while (!started) std::this_thread::yield();
  pool.stop();
  EXPECT_TRUE(finished);
  EXPECT_EQ(ranAfter, 0);
  EXPECT_EQ(held.use_count(), 1) << "the dropped tasks are still held";
  pool.submit([&, held] { ++ranAfter; });
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(ranAfter, 0);
}

// Signals go to the threads that were there before the pool, never to a worker.
TEST(WorkerPoolTest, TheWorkersBlockEverySignal) {
  const TestDeadline deadline;
  WorkerPool pool(2);
  std::mutex mutex;
  std::condition_variable told;
  int blocked = -1;
  pool.submit([&] {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    const std::lock_guard lock(mutex);
    blocked = sigismember(&mask, SIGINT) && sigismember(&mask, SIGTERM) &&
              sigismember(&mask, SIGPIPE) && sigismember(&mask, SIGWINCH);
    told.notify_one();
  });
  std::unique_lock lock(mutex);
  told.wait(lock, [&] { return blocked >= 0; });
  EXPECT_EQ(blocked, 1);
  sigset_t mine;
  pthread_sigmask(SIG_SETMASK, nullptr, &mine);
  EXPECT_FALSE(sigismember(&mine, SIGTERM)) << "the pool left its mask on the caller";
}

TEST(WorkerPoolTest, ABudgetGivesWhatItHasAndTakesItBack) {
  Budget budget(2);
  EXPECT_TRUE(budget.tryTake());
  EXPECT_TRUE(budget.tryTake());
  EXPECT_FALSE(budget.tryTake());
  EXPECT_EQ(budget.left(), 0u);
  budget.giveBack();
  EXPECT_EQ(budget.left(), 1u);
  EXPECT_TRUE(budget.tryTake());
  EXPECT_FALSE(budget.tryTake());
  budget.giveBack();
  budget.giveBack();
  EXPECT_EQ(budget.left(), budget.total());

  Budget none(0);
  EXPECT_FALSE(none.tryTake());
  Budget unlimited;
  for (int take = 0; take < 1000; ++take) ASSERT_TRUE(unlimited.tryTake());
}

}  // namespace
}  // namespace vorlix
