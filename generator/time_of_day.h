#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>

namespace vorlix {

/// The reading for a whole number of hundredths of a second since midnight,
/// below 8,640,000: exact in a float, so only the division rounds.
inline float readingOfHundredths(std::int32_t hundredths) {
  return static_cast<float>(hundredths) / 100.0f;
}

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
/// slot holds for the whole slot. Within a slot a reading is one clock_gettime
/// (served without a system call where the system offers it) and a few integer
/// operations: the whole seconds plus the kept offset, taken modulo a day, give
/// hours * 3600 + minutes * 60 + seconds of the local time.
class TimeOfDayClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  /// The reading now.
  float operator()() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return readingAt(now.tv_sec, now.tv_nsec);
  }
  /// The reading at `when`, local time as the time zone (TZ) has it.
  float readingAt(TimePoint when);

 private:
  static constexpr std::int64_t secondsPerDay = 24 * 60 * 60;
  static constexpr std::int64_t secondsPerSlot = 15 * 60;

  /// The reading at `seconds` whole seconds and `nanoseconds` (0 to 999,999,999) after the
  /// epoch.
  float readingAt(std::int64_t seconds, std::int64_t nanoseconds) {
    if (seconds < slotStart_ || seconds >= slotStart_ + secondsPerSlot) lookUpOffset(seconds);
    std::int64_t local = (seconds + offset_) % secondsPerDay;
    if (local < 0) local += secondsPerDay;
    const std::int64_t hundredths = nanoseconds / 10'000'000;
    return readingOfHundredths(static_cast<std::int32_t>(local * 100 + hundredths));
  }

  /// Looks up the offset that holds at `seconds` and keeps it for that second's slot.
  void lookUpOffset(std::int64_t seconds);

  // Where offset_ holds: the slot from slotStart_, a multiple of secondsPerSlot. The first
  // reading finds no slot, as no second lies after the largest start.
  std::int64_t slotStart_ = INT64_MAX - secondsPerSlot;
  std::int64_t offset_ = 0;  // local time minus UTC, in seconds
};

}  // namespace vorlix
