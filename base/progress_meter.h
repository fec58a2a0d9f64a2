#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlix {

/// The one-line progress indicator of a long batch: identities done of the total, percent and
/// rate, shown once the batch has run for a second and then at most ten times a second, each
/// line drawn over the last with a carriage return. The time is passed in, so the meter reads
/// no clock of its own.
class ProgressMeter {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::seconds firstAfter{1};
  static constexpr std::chrono::milliseconds updateEvery{100};

  ProgressMeter(std::uint64_t total, Clock::time_point start);

  /// What to write now that `done` identities are written at `now`: a new line when one is due,
  /// otherwise nothing (an empty text). The line fits in a terminal `columns` wide, so that it
  /// never wraps and a carriage return takes it back whole: the rate and then the counts are
  /// left out where the whole line would not fit. `columns` 0 means a width not known.
  std::string_view update(std::uint64_t done, Clock::time_point now, std::size_t columns = 0);

  /// What takes the last line shown off the terminal again: blanks over it between carriage
  /// returns. Nothing when no line was shown.
  std::string_view finish();

  /// The length of the line on the terminal: the longest shown since the last finish, or 0.
  std::size_t shownLength() const { return shownLength_; }

 private:
  std::uint64_t total_;
  Clock::time_point start_;
  Clock::time_point nextUpdate_;
  std::size_t shownLength_ = 0;  // the length of the line on the terminal, 0 when none is
  std::string text_;             // what update() and finish() last gave
};

}  // namespace vorlix
