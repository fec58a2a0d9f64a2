#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace vorlix {

/// A count of what may be held at once, taken and given back a unit at a time; a taker that
/// finds none left goes without rather than waiting. What the units stand for is the owner's.
class Budget {
 public:
  static constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

  explicit Budget(std::size_t units = unlimited) : left_(units), total_(units) {}
  Budget(const Budget&) = delete;
  Budget& operator=(const Budget&) = delete;

  /// Takes a unit if one is left; says whether it did.
  bool tryTake();
  /// Gives back a unit that tryTake took.
  void giveBack();
  /// The units left to take.
  std::size_t left() const;
  /// The units it started with.
  std::size_t total() const { return total_; }

 private:
  mutable std::mutex mutex_;
  std::size_t left_;
  const std::size_t total_;
};

/// A fixed set of threads that run the tasks given them, each once, in the order given, on
/// whichever thread is free first. The threads start with every signal blocked, so that
/// signals go to the threads that were there before them; they only compute. Several owners may
/// share one pool: the threads stay as many whatever they give it, and `budget` bounds what
/// the owners hold ahead of their readers, by the owners' own count.
class WorkerPool {
 public:
  /// Starts `workers` threads (at least one). Throws FatalError("cannot start N worker threads:
  /// <reason>") when the system cannot start one, after stopping those it did start.
  explicit WorkerPool(unsigned workers, std::size_t budget = Budget::unlimited);
  /// Stops, as stop() does.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues `task`, to run on one of the threads. After stop() it is dropped unrun.
  void submit(std::function<void()> task);

  /// Drops the tasks not yet begun and waits for those under way to end; the threads end.
  void stop();

  /// The threads it runs tasks on.
  unsigned workers() const { return workers_; }

  /// What the owners that share the pool may hold at once beyond what each needs to go on.
  Budget& budget() { return budget_; }

 private:
  void work();

  const unsigned workers_;
  Budget budget_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // last, so that it starts once the members it uses exist
};

}  // namespace vorlix
