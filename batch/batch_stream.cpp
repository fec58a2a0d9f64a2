#include "batch/batch_stream.h"

#include <algorithm>
#include <utility>

#include "generator/record_generator.h"

namespace vorlix {

BatchStream::BatchStream(const StreamPlan& plan, Sized sized)
    : plan_(plan),
      writer_(writerFor(plan.layout)),
      // A small batch holds one run of just its own size: a request for one identity takes
      // a buffer of a few hundred bytes, not of a whole run.
      perRun_(std::clamp<std::uint64_t>(sized.bytesPerRun / writer_->maxRecordSize(), 1,
                                        std::max<std::uint64_t>(plan.end - plan.begin, 1))),
      runCount_(plan.layout.schemaOnly ? 0 : (plan.end - plan.begin + perRun_ - 1) / perRun_) {}

BatchStream::BatchStream(const StreamPlan& plan, unsigned jobs)
    : BatchStream(plan, Sized{jobs > 1 ? runBytes : oneJobRunBytes}) {
  const std::size_t workerCount =
      jobs > 1 && runCount_ > 1 ? std::min<std::uint64_t>(jobs, runCount_) : 0;
  if (workerCount == 0) {
    slotCount_ = 1;
    slots_ = std::make_unique<Slot[]>(1);
    slots_[0].bytes = std::make_unique_for_overwrite<char[]>(slotBytes());
    return;
  }
  ownPool_ = std::make_unique<WorkerPool>(static_cast<unsigned>(workerCount));
  start(*ownPool_, false);
}

std::uint64_t BatchStream::runsOf(const StreamPlan& plan, std::size_t bytesPerRun) {
  return BatchStream(plan, Sized{bytesPerRun}).runCount();
}

BatchStream::BatchStream(const StreamPlan& plan, WorkerPool& pool, std::size_t bytesPerRun)
    : BatchStream(plan, Sized{bytesPerRun}) {
  start(pool, true);
}

void BatchStream::start(WorkerPool& pool, bool budgeted) {
  pool_ = &pool;
  budgeted_ = budgeted;
  // Each worker may fill one run while the one before it waits to be given and the writer has
  // the one before that: two slots a worker keep them all busy.
  slotCount_ = static_cast<std::size_t>(
      std::clamp<std::uint64_t>(runCount_, 1, 2 * static_cast<std::uint64_t>(pool.workers())));
  slots_ = std::make_unique<Slot[]>(slotCount_);
  shared_ = std::make_shared<Shared>();
  shared_->stream = this;
  const std::lock_guard lock(shared_->mutex);
  scheduleLocked();
}

BatchStream::~BatchStream() {
  if (shared_ == nullptr) return;
  std::unique_lock lock(shared_->mutex);
  // A task that begins from now on finds no stream; those under way end first.
  shared_->stream = nullptr;
  shared_->changed.wait(lock, [this] { return shared_->making == 0; });
  if (budgeted_) {
    for (std::size_t at = 0; at < slotCount_; ++at) {
      if (slots_[at].holdsBudget) pool_->budget().giveBack();
    }
  }
}

void BatchStream::scheduleLocked() {
  while (nextToMake_ < runCount_) {
    const std::size_t at = static_cast<std::size_t>(nextToMake_ % slotCount_);
    Slot& slot = slots_[at];
    if (slot.state != Slot::State::free) return;
    if (budgeted_) {
      // One run at a time goes without a unit, so that the stream always moves on however
      // many others hold the budget; each run beyond it needs one.
      if (!outsideBudget_) {
        outsideBudget_ = true;
      } else if (pool_->budget().tryTake()) {
        slot.holdsBudget = true;
      } else {
        return;
      }
    }
    // Made as a slot is first used, so that a stream of a few runs holds as few buffers.
    if (slot.bytes == nullptr) {
      slot.bytes = std::make_unique_for_overwrite<char[]>(slotBytes());
    }
    slot.run = nextToMake_++;
    slot.state = Slot::State::making;
    pool_->submit([shared = shared_, at, run = slot.run] { make(shared, at, run); });
  }
}

void BatchStream::make(const std::shared_ptr<Shared>& shared, std::size_t at, std::uint64_t run) {
  std::unique_lock lock(shared->mutex);
  BatchStream* const stream = shared->stream;
  if (stream == nullptr) return;
  ++shared->making;
  Slot& slot = stream->slots_[at];
  lock.unlock();
  stream->fill(slot, run);
  lock.lock();
  --shared->making;
  slot.state = Slot::State::ready;
  std::function<void()> notify;
  if (shared->stream != nullptr && stream->notify_ && stream->awaited_ == run) {
    notify = std::move(stream->notify_);
    stream->notify_ = nullptr;
  }
  shared->changed.notify_all();
  lock.unlock();
  // The stream may be gone from here on: whoever took the news may have ended it.
  if (notify) notify();
}

void BatchStream::leaveLastLocked() {
  if (!lastHeld_) return;
  lastHeld_ = false;
  Slot& slot = slots_[(nextToGive_ - 1) % slotCount_];
  slot.state = Slot::State::free;
  if (!budgeted_) return;
  // A stream that shares a pool keeps no buffer for a run it has left behind, so that one whose
  // reader stalls holds the runs it has, not one for every slot it has used: with 16 workers,
  // 50 stalled readers held 39 MiB with them, 5 without.
  slot.bytes.reset();
  if (slot.holdsBudget) {
    slot.holdsBudget = false;
    pool_->budget().giveBack();
  } else {
    outsideBudget_ = false;
  }
}

bool BatchStream::readyLocked() const {
  // A schema comes in one piece, a start when it has any.
  const bool startNext = phase_ == Phase::start && plan_.withStart &&
                         (plan_.layout.schemaOnly || !writer_->start().empty());
  if (phase_ == Phase::end || phase_ == Phase::done || startNext) return true;
  if (nextToGive_ == runCount_) return true;
  const Slot& slot = slots_[nextToGive_ % slotCount_];
  return slot.state == Slot::State::ready && slot.run == nextToGive_;
}

bool BatchStream::ready() {
  if (pool_ == nullptr) return true;
  const std::lock_guard lock(shared_->mutex);
  leaveLastLocked();
  scheduleLocked();
  return readyLocked();
}

void BatchStream::whenReady(std::function<void()> notify) {
  if (pool_ != nullptr) {
    const std::lock_guard lock(shared_->mutex);
    leaveLastLocked();
    scheduleLocked();
    if (!readyLocked()) {
      notify_ = std::move(notify);
      awaited_ = nextToGive_;
      return;
    }
  }
  notify();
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
        if (pool_ == nullptr) {
          if (nextToGive_ == runCount_) {
            phase_ = Phase::end;
            break;
          }
          const std::uint64_t run = nextToGive_++;
          given_ = std::min(given_ + perRun_, plan_.end - plan_.begin);
          fill(slots_[0], run);
          return {slots_[0].bytes.get(), slots_[0].size};
        }
        std::unique_lock lock(shared_->mutex);
        // The run given before this one is left behind: its slot takes the next run to make.
        leaveLastLocked();
        if (nextToGive_ == runCount_) {
          phase_ = Phase::end;
          break;
        }
        scheduleLocked();
        const std::uint64_t run = nextToGive_++;
        given_ = std::min(given_ + perRun_, plan_.end - plan_.begin);
        Slot& slot = slots_[run % slotCount_];
        shared_->changed.wait(lock,
                              [&] { return slot.state == Slot::State::ready && slot.run == run; });
        lastHeld_ = true;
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
