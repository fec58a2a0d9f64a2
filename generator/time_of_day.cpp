#include "generator/time_of_day.h"

#include <algorithm>
#include <cassert>
#include <chrono>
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

float timeOfDaySeconds() {
  using std::chrono::system_clock;
  const system_clock::time_point now = system_clock::now();
  const auto wholeSecond = std::chrono::floor<std::chrono::seconds>(now);
  const std::time_t calendarTime = system_clock::to_time_t(wholeSecond);
  std::tm local{};
  localtime_r(&calendarTime, &local);
  const auto hundredths =
      std::chrono::floor<std::chrono::duration<int, std::centi>>(now - wholeSecond);
  // A leap second (tm_sec 60) is read as second 59, keeping the reading below
  // a whole day.
  return timeOfDayReading(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                          hundredths.count());
}

}  // namespace vorlix
