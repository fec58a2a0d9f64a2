/*
 * Turns a local time of day into seconds since midnight, either from its parts or from the system
 * clock through TimeOfDayClock, whose rarely taken step, the time zone lookup, is done here.
 */
#include "generator/time_of_day.h"

#include <cassert>
#include <ctime>

namespace vorlix {

float timeOfDayReading(int hours, int minutes, int seconds, int hundredths) {
  assert(hours >= 0 && hours < 24);
  assert(minutes >= 0 && minutes < 60);
  assert(seconds >= 0 && seconds < 60);
  assert(hundredths >= 0 && hundredths < 100);
  // At most 8,639,999 hundredths.
  return readingOfHundredths(((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths);
}

// A new clock holds no slot, so each call looks the offset up.
float timeOfDaySeconds() { return TimeOfDayClock{}(); }

float TimeOfDayClock::readingAt(TimePoint when) {
  using namespace std::chrono;
  // Before the epoch too, floor keeps the fraction at 0 or more: -0.25 s becomes -1 s and
  // 750,000,000 ns.
  const auto wholeSecond = floor<seconds>(when);
  const auto fraction = duration_cast<nanoseconds>(when - wholeSecond);
  return readingAt(static_cast<std::int64_t>(wholeSecond.time_since_epoch().count()),
                   static_cast<std::int64_t>(fraction.count()));
}

void TimeOfDayClock::lookUpOffset(std::int64_t seconds) {
  const std::time_t calendarTime = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&calendarTime, &local);
  offset_ = local.tm_gmtoff;
  // The slot's start, rounded towards the past for times before the epoch too.
  std::int64_t start = seconds - seconds % secondsPerSlot;
  // For second -1 the start is first 0, then -900.
  if (start > seconds) start -= secondsPerSlot;
  slotStart_ = start;
}

}  // namespace vorlix
