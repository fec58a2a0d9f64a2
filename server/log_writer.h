#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorlix {

/// The log's one writer. Whoever logs hands it a line and goes on at once; a thread of its own
/// writes the lines to a descriptor, in order, so that a log that nobody reads (a pipe that is
/// full, a terminal stopped with Ctrl-S) holds up no one but that thread. Lines that come while
/// `bound` bytes already wait are dropped and counted, and the count is written as a line of its
/// own once the log has taken what waited, and at the end.
class LogWriter {
 public:
  /// Room for some 2,500 lines of the access log: a burst waits out a reader that is slow for
  /// a moment rather than being dropped.
  static constexpr std::size_t defaultBound = 256 * 1024;

  /// Writes to `fd`, which it does not close.
  explicit LogWriter(int fd, std::size_t bound = defaultBound);
  /// Leaves the thread behind, as finish(0) does, when finish was not called.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  /// Queues `line`, which ends with its newline, and returns without waiting for the
  /// descriptor; drops it, and counts it, when the lines waiting hold `bound` bytes or more. Lines
  /// are dropped too once the descriptor has failed, where no one can read them. Any thread may
  /// call it.
  void write(std::string_view line);

  /// Lets the thread write what waits, then the count of the lines dropped if any were, for at
  /// most `patience`. Returns whether it wrote all of it; if not, the thread is left blocked in
  /// its write, holding nothing of the caller's, for the end of the process to end it. No line
  /// is taken after it.
  bool finish(std::chrono::milliseconds patience);

  /// The line that tells `count` lines were dropped.
  static std::string droppedLine(std::uint64_t count);

 private:
  struct State;  // shared with the thread, which may outlive the writer
  std::shared_ptr<State> state_;
};

}  // namespace vorlix
