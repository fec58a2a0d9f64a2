#include "server/log_writer.h"

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "base/descriptor_io.h"

namespace vorlix {

struct LogWriter::State {
  State(int descriptor, std::size_t most) : fd(descriptor), bound(most) {}

  const int fd;
  const std::size_t bound;
  std::mutex mutex;
  std::condition_variable changed;  // lines queued, the end asked for, or the thread done
  std::string waiting;              // the lines not yet taken by the thread
  std::uint64_t dropped = 0;        // since the count was last written
  bool failed = false;              // the descriptor cannot be written: nothing more is
  bool ending = false;
  bool done = false;

  void run();
  // Writes `bytes` with no lock held; false once the descriptor has failed.
  // The log is the server's account to whoever watches it; one that cannot be written is no
  // reason to stop serving.
  bool put(std::string_view bytes) const { return tryWriteAll(fd, bytes); }
};

void LogWriter::State::run() {
  std::unique_lock lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return ending || !waiting.empty() || dropped > 0; });
    if (!waiting.empty()) {
      std::string lines;
      lines.swap(waiting);
      lock.unlock();
      const bool written = put(lines);
      lock.lock();
      if (!written) failed = true;
      continue;
    }
    // All that waited has gone: what could not wait is told now.
    if (dropped > 0 && !failed) {
      const std::string count = droppedLine(dropped);
      dropped = 0;
      lock.unlock();
      const bool written = put(count);
      lock.lock();
      if (!written) failed = true;
      continue;
    }
    dropped = 0;
    if (ending) break;
  }
  done = true;
  changed.notify_all();
}

LogWriter::LogWriter(int fd, std::size_t bound) : state_(std::make_shared<State>(fd, bound)) {
  // The thread only writes: every signal goes to the threads that were there before it.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  try {
    std::thread([state = state_] { state->run(); }).detach();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

LogWriter::~LogWriter() { finish(std::chrono::milliseconds(0)); }

void LogWriter::write(std::string_view line) {
  {
    const std::lock_guard lock(state_->mutex);
    if (state_->ending) return;
    if (state_->failed || state_->waiting.size() >= state_->bound) {
      ++state_->dropped;
      return;
    }
    state_->waiting += line;
  }
  state_->changed.notify_one();
}

bool LogWriter::finish(std::chrono::milliseconds patience) {
  std::unique_lock lock(state_->mutex);
  state_->ending = true;
  state_->changed.notify_all();
  return state_->changed.wait_for(lock, patience, [this] { return state_->done; });
}

std::string LogWriter::droppedLine(std::uint64_t count) {
  return "vorlix: " + std::to_string(count) + (count == 1 ? " line" : " lines") +
         " of the log dropped: it was not read fast enough\n";
}

}  // namespace vorlix
