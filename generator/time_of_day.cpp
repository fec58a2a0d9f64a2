#include "generator/time_of_day.h"

#include <cassert>
#include <ctime>

namespace vorlix {

float timeOfDayReading(int hours, int minutes, int seconds, int hundredths) {
  assert(hours >= 0 && hours < 24);
  assert(minutes >= 0 && minutes < 60);
  assert(seconds >= 0 && seconds < 60);
  assert(hundredths >= 0 && hundredths < 100);
  // At most 8,639,999 hundredths: exact in a float, so only the division rounds.
  const int total = ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
  return static_cast<float>(total) / 100.0f;
}

float timeOfDaySeconds() { return TimeOfDayClock{}(); }

float TimeOfDayClock::readingAt(TimePoint when) {
  using namespace std::chrono;
  const auto wholeSecond = floor<seconds>(when);
  const auto slot = floor<Slot>(wholeSecond);
  if (!known_ || slot != slot_) {
    const std::time_t calendarTime = system_clock::to_time_t(wholeSecond);
    std::tm local{};
    localtime_r(&calendarTime, &local);
    offset_ = seconds(local.tm_gmtoff);
    slot_ = slot;
    known_ = true;
  }
  // Local time counted like UTC from the epoch; the part after its midnight is the time of day.
  const seconds local = wholeSecond.time_since_epoch() + offset_;
  const hh_mm_ss timeOfDay(local - floor<days>(local));
  const auto hundredths = floor<duration<int, std::centi>>(when - wholeSecond);
  return timeOfDayReading(static_cast<int>(timeOfDay.hours().count()),
                          static_cast<int>(timeOfDay.minutes().count()),
                          static_cast<int>(timeOfDay.seconds().count()), hundredths.count());
}

}  // namespace vorlix
