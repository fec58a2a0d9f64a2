#include "batch/batch_stream.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "generator/record_generator.h"

namespace vorlix {

BatchStream::BatchStream(const StreamPlan& plan, unsigned jobs)
    : plan_(plan),
      writer_(writerFor(plan.layout)),
      // A small batch holds one run of just its own size: a request for one identity takes
      // a buffer of a few hundred bytes, not of a whole run.
      perRun_(std::clamp<std::uint64_t>(
          (jobs > 1 ? runBytes : oneJobRunBytes) / writer_->maxRecordSize(), 1,
          std::max<std::uint64_t>(plan.end - plan.begin, 1))),
      runCount_(plan.layout.schemaOnly ? 0 : (plan.end - plan.begin + perRun_ - 1) / perRun_) {
  const std::size_t workerCount =
      jobs > 1 && runCount_ > 1 ? std::min<std::uint64_t>(jobs, runCount_) : 0;
  // Each worker may fill one run while the one before it waits to be given and the writer has
  // the one before that: two slots a worker keep them all busy.
  slotCount_ = workerCount == 0 ? 1 : 2 * workerCount;
  slots_ = std::make_unique<Slot[]>(slotCount_);
  for (std::size_t at = 0; at < slotCount_; ++at) {
    slots_[at].bytes = std::make_unique_for_overwrite<char[]>(slotBytes());
    slots_[at].run = at;
  }
  if (workerCount == 0) return;
  // The workers only compute: every signal goes to the threads that were there before them.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  try {
    for (std::size_t at = 0; at < workerCount; ++at) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error& error) {
    // The system has no thread to spare (a limit on processes, or no memory for a stack). The
    // workers started so far are stopped, and the batch gives nothing. The message is the
    // code's, not strerror's, which is not safe while other threads run.
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    stop();
    throw FatalError("cannot start " + std::to_string(workerCount) +
                         " worker threads: " + error.code().message(),
                     error.code().value());
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    stop();
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

BatchStream::~BatchStream() { stop(); }

void BatchStream::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  for (std::size_t at = 0; at < slotCount_; ++at) slots_[at].changed.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void BatchStream::fill(Slot& slot, std::uint64_t run) const {
  const std::uint64_t from = plan_.begin + run * perRun_;
  const std::uint64_t to = std::min(from + perRun_, plan_.end);
  const char* const end =
      writer_->writeRun(slot.bytes.get(), IdentityRun{.seed = plan_.seed,
                                                      .first = plan_.first,
                                                      .sex = plan_.sex,
                                                      .dataSet = plan_.layout.dataSet,
                                                      .begin = from,
                                                      .end = to});
  slot.size = static_cast<std::size_t>(end - slot.bytes.get());
}

void BatchStream::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_ || nextToTake_ == runCount_) return;
    const std::uint64_t run = nextToTake_++;
    Slot& slot = slots_[run % slotCount_];
    // The slot is free once the run that it held before has been given and left behind.
    slot.changed.wait(lock, [&] { return stopping_ || slot.run == run; });
    if (stopping_) return;
    lock.unlock();
    fill(slot, run);
    lock.lock();
    slot.ready = true;
    slot.changed.notify_all();
  }
}

std::string_view BatchStream::next() {
  for (;;) {
    switch (phase_) {
      case Phase::start:
        phase_ = Phase::runs;
        if (plan_.layout.schemaOnly) {
          phase_ = Phase::done;
          schema_ = writer_->schema();
          if (plan_.withStart) return schema_;
          break;
        }
        if (plan_.withStart && !writer_->start().empty()) return writer_->start();
        break;
      case Phase::runs: {
        if (nextToGive_ == runCount_) {
          phase_ = Phase::end;
          break;
        }
        const std::uint64_t run = nextToGive_++;
        given_ = std::min(given_ + perRun_, plan_.end - plan_.begin);
        if (workers_.empty()) {
          fill(slots_[0], run);
          return {slots_[0].bytes.get(), slots_[0].size};
        }
        std::unique_lock lock(mutex_);
        // The run given before this one is left behind: its slot takes the run after the last.
        if (run > 0) {
          Slot& last = slots_[(run - 1) % slotCount_];
          last.ready = false;
          last.run += slotCount_;
          last.changed.notify_all();
        }
        Slot& slot = slots_[run % slotCount_];
        slot.changed.wait(lock, [&] { return slot.ready && slot.run == run; });
        return {slot.bytes.get(), slot.size};
      }
      case Phase::end:
        phase_ = Phase::done;
        if (plan_.withEnd && !writer_->end().empty()) return writer_->end();
        break;
      case Phase::done:
        return {};
    }
  }
}

}  // namespace vorlix
