#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "batch/formats.h"
#include "batch/record_writer.h"
#include "batch/worker_pool.h"
#include "generator/personal_record.h"

namespace vorlix {

/// The identities that one stream writes: those at `begin` to `end` (not included) of a batch,
/// counted from 0, identity `index` of the batch being identity first + index of the seed.
struct StreamPlan {
  BatchLayout layout;
  std::uint64_t seed = 0;
  std::uint64_t first = 1;
  std::optional<FirstNameList> sex;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool withStart = true;  ///< The format's start comes first: the batch's first part.
  bool withEnd = true;    ///< The format's end comes last: the batch's last part.
};

/// A batch given piece by piece, in order: the format's start, then runs of consecutive
/// identities, then its end; or for a batch of its schema alone, that schema. Whoever takes the
/// pieces decides where they go and when to ask for the next (a descriptor, an HTTP response that a
/// slow client reads), and no piece is made long before it is asked for, so memory stays the same
/// for any count.
///
/// With one job the stream starts no thread: next() makes each run as it is asked for. With
/// more, that many workers of its own make the runs ahead, each into a buffer of its own, at
/// most two runs for each worker ahead of the one given last; next() gives them in order. A
/// stream may instead have its runs made by a pool that it shares with other streams (a server's
/// downloads): the same two runs a worker of the pool at most, but beyond the run that next()
/// gives next, only while the pool's budget has a unit for each. Identity k depends on the seed
/// and k alone, so the pieces are the same bytes for any number of jobs.
class BatchStream {
 public:
  /// The buffer that one run is written into: a run holds as many identities as fit. Runs of
  /// 128 KiB rather than 64 halve how often workers and the writer wait for each other: eight
  /// jobs making a million CSV identities took 28 ms of system time with them, against 56.
  static constexpr std::size_t runBytes = 128 * 1024;
  /// With one job, a run of 64 KiB, what a pipe holds on Linux: a run written fills the pipe
  /// and returns while the reader drains it and the next run is made, where a write of 128 KiB
  /// waits for the reader half-way. Measured on one processor into a pipe, a million CSV
  /// identities took 166 ms so, and 224 ms in runs of 128 KiB.
  static constexpr std::size_t oneJobRunBytes = 64 * 1024;

  BatchStream(const StreamPlan& plan, unsigned jobs);
  /// A stream whose runs, of `bytesPerRun` each, `pool` makes, with at most 2 x pool.workers()
  /// of them made or under way at once, and each beyond the one that next() gives next holding a
  /// unit of pool.budget() until it has been given and left behind. The pool outlives the
  /// stream.
  BatchStream(const StreamPlan& plan, WorkerPool& pool, std::size_t bytesPerRun = runBytes);
  /// Waits for the runs that workers are making for it at that moment, no others.
  ~BatchStream();
  BatchStream(const BatchStream&) = delete;
  BatchStream& operator=(const BatchStream&) = delete;

  /// The next piece, or an empty one once all are given. It stays valid until the next call.
  /// Waits for a worker when its run is not made yet: where no wait may block, ask ready() or
  /// whenReady() first.
  std::string_view next();

  /// Whether next() gives its piece at once, with no wait for a worker. Like next(), it leaves
  /// the piece given last behind: that piece is no longer valid.
  bool ready();

  /// Calls `notify` once next() can give its piece at once: now, on this thread, if it can;
  /// otherwise on the worker's thread once it has made the run, with no lock held, so that
  /// `notify` may hand the news to whichever thread takes the pieces. One call at a time: the
  /// next only once `notify` has been called. It leaves the piece given last behind, as ready()
  /// does.
  void whenReady(std::function<void()> notify);

  /// The identities in the pieces given so far.
  std::uint64_t identitiesGiven() const { return given_; }

  /// The identities that one run holds.
  std::uint64_t identitiesPerRun() const { return perRun_; }

  /// The runs of identities in the stream, the pieces between its start and its end.
  std::uint64_t runCount() const { return runCount_; }

  /// The runs that `plan` makes in runs of `bytesPerRun`: 1 or none for a batch that fits one.
  static std::uint64_t runsOf(const StreamPlan& plan, std::size_t bytesPerRun);

  /// The worker threads it started.
  std::size_t workerCount() const { return ownPool_ ? ownPool_->workers() : 0; }

 private:
  /// A buffer for one run, and which run it holds or is to hold next.
  struct Slot {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::uint64_t run = 0;
    enum class State { free, making, ready } state = State::free;
    bool holdsBudget = false;  // a unit of the pool's budget, given back as the slot is freed
  };

  /// What the stream shares with the tasks it gives the pool, which may outlive it: a task
  /// that begins once the stream has gone finds `stream` null and does nothing.
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;  // a run made, or the last task under way ended
    BatchStream* stream = nullptr;
    unsigned making = 0;  // tasks filling one of the stream's slots at this moment
  };

  struct Sized {
    std::size_t bytesPerRun;
  };
  BatchStream(const StreamPlan& plan, Sized sized);
  /// Has `pool` make the runs, into as many slots as two for each of its workers.
  void start(WorkerPool& pool, bool budgeted);
  /// Writes run `run` into `slot`.
  void fill(Slot& slot, std::uint64_t run) const;
  /// The bytes of a slot's buffer: room for a run, and the writer's slack after it.
  std::size_t slotBytes() const { return perRun_ * writer_->maxRecordSize() + RecordWriter::slack; }
  /// Gives the pool the runs that free slots may take, as far as the budget lets them.
  void scheduleLocked();
  /// The task that makes run `run` in slot `at`, on a worker.
  static void make(const std::shared_ptr<Shared>& shared, std::size_t at, std::uint64_t run);
  bool readyLocked() const;
  /// Leaves behind the run that next() gave last, if it is still held: its slot is free again.
  void leaveLastLocked();

  StreamPlan plan_;
  std::unique_ptr<RecordWriter> writer_;
  std::uint64_t perRun_;
  std::uint64_t runCount_;
  enum class Phase { start, runs, end, done } phase_ = Phase::start;
  std::uint64_t nextToGive_ = 0;  // the run that next() gives next
  std::uint64_t given_ = 0;
  std::string schema_;  // a schema-only batch's one piece

  std::unique_ptr<WorkerPool> ownPool_;  // the workers of its own, when it has any
  WorkerPool* pool_ = nullptr;           // who makes the runs ahead; none: next() makes them
  bool budgeted_ = false;                // runs beyond the next hold units of pool_'s budget
  std::unique_ptr<Slot[]> slots_;
  std::size_t slotCount_ = 0;
  std::shared_ptr<Shared> shared_;
  bool lastHeld_ = false;  // the run next() gave last is still the caller's
  // Under shared_->mutex:
  std::uint64_t nextToMake_ = 0;  // the run that the next free slot takes
  bool outsideBudget_ = false;    // one run is made or held without a unit of the budget
  std::function<void()> notify_;  // told once run `awaited_` is made
  std::uint64_t awaited_ = 0;
};

}  // namespace vorlix
