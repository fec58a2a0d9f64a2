#pragma once

#include <chrono>

namespace vorlix {

/// The reading for a local time of day: ((hours * 60 + minutes) * 60 + seconds)
/// * 100 + hundredths, divided by 100, as seconds since midnight. Preconditions:
/// 0 <= hours < 24, 0 <= minutes < 60, 0 <= seconds < 60, 0 <= hundredths < 100;
/// the result is then at least 0 and below 86400.
float timeOfDayReading(int hours, int minutes, int seconds, int hundredths);

/// The system clock's local time of day in seconds since midnight, to the
/// hundredth of a second: at least 0 and below 86400.
float timeOfDaySeconds();

/// The system clock's local time of day, read as timeOfDaySeconds reads it, for a
/// caller that reads it again and again. The local time's offset from UTC is
/// looked up in the time zone once and kept until the time could have reached a
/// change of offset: every zone in use changes its offset only at instants that
/// are whole multiples of 15 minutes in UTC, so an offset found in one 15-minute
/// slot holds for the whole slot.
class TimeOfDayClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  /// The reading now.
  float operator()() { return readingAt(std::chrono::system_clock::now()); }
  /// The reading at `when`, local time as the time zone (TZ) has it.
  float readingAt(TimePoint when);

 private:
  using Slot = std::chrono::duration<long long, std::ratio<15 * 60>>;

  std::chrono::time_point<std::chrono::system_clock, Slot> slot_;  // where offset_ holds
  std::chrono::seconds offset_{};                                  // local time minus UTC
  bool known_ = false;                                             // offset_ has been looked up
};

}  // namespace vorlix
