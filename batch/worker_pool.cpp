#include "batch/worker_pool.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "base/errors.h"

namespace vorlix {

bool Budget::tryTake() {
  const std::lock_guard lock(mutex_);
  if (left_ == unlimited) return true;
  if (left_ == 0) return false;
  --left_;
  return true;
}

void Budget::giveBack() {
  const std::lock_guard lock(mutex_);
  if (left_ != unlimited) ++left_;
}

std::size_t Budget::left() const {
  const std::lock_guard lock(mutex_);
  return left_;
}

WorkerPool::WorkerPool(unsigned workers, std::size_t budget)
    : workers_(std::max(workers, 1u)), budget_(budget) {
  // The workers only compute: every signal goes to the threads that were there before them.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  try {
    for (unsigned at = 0; at < workers_; ++at) {
      threads_.emplace_back([this] { work(); });
    }
  } catch (const std::system_error& error) {
    // The system has no thread to spare (a limit on processes, or no memory for a stack). The
    // workers started so far are stopped. The message is the code's, not strerror's, which is
    // not safe while other threads run.
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    stop();
    throw FatalError(
        "cannot start " + std::to_string(workers_) + " worker threads: " + error.code().message(),
        error.code().value());
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    stop();
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::submit(std::function<void()> task) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  queued_.notify_one();
}

void WorkerPool::stop() {
  std::deque<std::function<void()>> dropped;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(tasks_);
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  // The tasks go once no lock is held: whatever they hold may take locks of its own as it goes.
  dropped.clear();
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (stopping_) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    // What the task held goes before the lock is taken again.
    task = nullptr;
    lock.lock();
  }
}

}  // namespace vorlix
