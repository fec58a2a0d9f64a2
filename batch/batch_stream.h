#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/formats.h"
#include "batch/record_writer.h"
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
/// more, that many workers make the runs ahead, each into a buffer of its own, at most two runs
/// for each worker ahead of the one given last; next() gives them in order. Identity k depends
/// on the seed and k alone, so the pieces are the same bytes for any number of jobs.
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
  ~BatchStream();
  BatchStream(const BatchStream&) = delete;
  BatchStream& operator=(const BatchStream&) = delete;

  /// The next piece, or an empty one once all are given. It stays valid until the next call.
  std::string_view next();

  /// The identities in the pieces given so far.
  std::uint64_t identitiesGiven() const { return given_; }

  /// The identities that one run holds.
  std::uint64_t identitiesPerRun() const { return perRun_; }

  /// The worker threads it started.
  std::size_t workerCount() const { return workers_.size(); }

 private:
  /// A buffer for one run, and which run it holds or is to hold next.
  struct Slot {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::uint64_t run = 0;
    bool ready = false;
    /// Told when the slot's run is ready and when the slot may take its next run: each slot has
    /// its own, so that only those waiting for this slot wake.
    std::condition_variable changed;
  };

  /// Writes run `run` into `slot`.
  void fill(Slot& slot, std::uint64_t run) const;
  /// The bytes of a slot's buffer: room for a run, and the writer's slack after it.
  std::size_t slotBytes() const { return perRun_ * writer_->maxRecordSize() + RecordWriter::slack; }
  void work();
  /// Stops the workers and waits for them to end.
  void stop();

  StreamPlan plan_;
  std::unique_ptr<RecordWriter> writer_;
  std::uint64_t perRun_;
  std::uint64_t runCount_;
  enum class Phase { start, runs, end, done } phase_ = Phase::start;
  std::uint64_t nextToGive_ = 0;  // the run that next() gives next
  std::uint64_t given_ = 0;
  std::string schema_;  // a schema-only batch's one piece

  std::unique_ptr<Slot[]> slots_;
  std::size_t slotCount_ = 0;
  std::mutex mutex_;
  std::uint64_t nextToTake_ = 0;  // the run that the next worker to ask takes
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vorlix
