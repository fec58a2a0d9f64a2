#include "generator/time_of_day.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorlix {
namespace {

TEST(TimeOfDayReadingTest, CountsSecondsSinceMidnightWithHundredths) {
  struct Case {
    int hours, minutes, seconds, hundredths;
    float reading;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0.0f},          {0, 0, 0, 1, 0.01f},   {0, 0, 1, 0, 1.0f},
      {0, 1, 0, 0, 60.0f},         {1, 0, 0, 0, 3600.0f}, {12, 34, 56, 78, 45296.78f},
      {23, 59, 59, 99, 86399.99f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.hours << ':' << c.minutes << ':' << c.seconds << '.' << c.hundredths);
    EXPECT_EQ(timeOfDayReading(c.hours, c.minutes, c.seconds, c.hundredths), c.reading);
  }
  EXPECT_LT(timeOfDayReading(23, 59, 59, 99), 86400.0f);
}

// A reading is the float of a whole number of hundredths below a day.
bool isWholeHundredths(float reading) {
  const long long hundredths = std::llround(static_cast<double>(reading) * 100.0);
  return hundredths >= 0 && hundredths < 8'640'000 &&
         static_cast<float>(hundredths) / 100.0f == reading;
}

TEST(TimeOfDaySecondsTest, ReadsHundredthsWithinADay) {
  for (int i = 0; i < 100; ++i) {
    const float reading = timeOfDaySeconds();
    ASSERT_GE(reading, 0.0f);
    ASSERT_LT(reading, 86400.0f);
    ASSERT_TRUE(isWholeHundredths(reading)) << reading;
  }
}

// Sets TZ for the life of the object, then puts back what was there.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// Seconds since midnight, five and a half hours east of UTC.
double secondsIntoTheDayEastOfUtc(std::chrono::system_clock::time_point when) {
  const double sinceEpoch = std::chrono::duration<double>(when.time_since_epoch()).count();
  return std::fmod(sinceEpoch + 5.5 * 3600.0, 86400.0);
}

TEST(TimeOfDaySecondsTest, FollowsTheLocalClockToTheHundredth) {
  // In POSIX form, so no zone files are needed; the half hour tells it from UTC.
  const ScopedTimeZone zone("VLX-05:30");
  int checked = 0;
  for (int attempt = 0; attempt < 20 && checked < 5; ++attempt) {
    const double before = secondsIntoTheDayEastOfUtc(std::chrono::system_clock::now());
    const double reading = timeOfDaySeconds();
    const double after = secondsIntoTheDayEastOfUtc(std::chrono::system_clock::now());
    if (after < before) continue;  // Midnight passed between the reads.
    // The reading drops what is below a hundredth; the float rounds by < 0.004.
    EXPECT_GE(reading, before - 0.015);
    EXPECT_LE(reading, after + 0.005);
    ++checked;
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
  }
  EXPECT_EQ(checked, 5);
}

using TimePoint = TimeOfDayClock::TimePoint;

// The local offset from UTC at `when`, looked up in the time zone.
long offsetAt(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local.tm_gmtoff;
}

// The reading for `when`, its local time looked up afresh with localtime_r.
float readingByLocaltime(TimePoint when) {
  const auto wholeSecond = std::chrono::floor<std::chrono::seconds>(when);
  const std::time_t calendarTime = std::chrono::system_clock::to_time_t(wholeSecond);
  std::tm local{};
  localtime_r(&calendarTime, &local);
  const auto hundredths =
      std::chrono::floor<std::chrono::duration<int, std::centi>>(when - wholeSecond);
  return timeOfDayReading(local.tm_hour, local.tm_min, local.tm_sec, hundredths.count());
}

// The instants in 2026 at which the zone's offset changes, each the first second of the new one.
std::vector<std::time_t> changesOfOffsetIn2026() {
  constexpr std::time_t day = 86'400;
  constexpr std::time_t start = 1'767'225'600;  // 2026-01-01 00:00 UTC
  std::vector<std::time_t> changes;
  for (std::time_t from = start; from < start + 365 * day; from += day) {
    if (offsetAt(from) == offsetAt(from + day)) continue;
    std::time_t before = from;  // the old offset holds here, the new one at `after`
    std::time_t after = from + day;
    while (after - before > 1) {
      const std::time_t middle = before + (after - before) / 2;
      (offsetAt(middle) == offsetAt(before) ? before : after) = middle;
    }
    changes.push_back(after);
  }
  return changes;
}

TEST(TimeOfDayClockTest, ReadsAsLocaltimeAcrossEveryChangeOfOffset) {
  // POSIX forms, so no zone files are needed: whole-hour, half-hour and 45-minute offsets,
  // changing by an hour or by half an hour, at local times on the hour and off it. Each zone's
  // changes in 2026 fall at these minutes past the hour in UTC; those at a quarter past and a
  // quarter to are the ones that a kept offset held for longer than 15 minutes would miss.
  const struct {
    const char* zone;
    std::vector<int> minutesPastTheHourInUtc;
  } zones[] = {
      {"EST5EDT,M3.2.0,M11.1.0", {0, 0}},
      {"VLX-05:30VLS-06:30,M3.5.0/2,M10.5.0/3", {30, 30}},
      {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", {0, 30}},
      {"CHAST-12:45CHADT-13:45,M9.5.0/2:45,M4.1.0/3:45", {0, 0}},
      // Eucla, Western Australia, 8:45 ahead of UTC: 17:15 UTC both ways.
      {"ACWST-8:45ACWDT-9:45,M10.1.0,M4.1.0/3", {15, 15}},
      // 3:45 behind UTC, changing at 2:00 local: 5:45 and 4:45 UTC.
      {"VLW+3:45VLD+2:45,M3.2.0,M11.1.0", {45, 45}},
  };
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  for (const auto& [zone, minutesPastTheHourInUtc] : zones) {
    SCOPED_TRACE(zone);
    const ScopedTimeZone scoped(zone);
    const std::vector<std::time_t> changes = changesOfOffsetIn2026();
    ASSERT_EQ(changes.size(), 2u);
    for (std::size_t i = 0; i < changes.size(); ++i) {
      EXPECT_EQ(changes[i] % 3600 / 60, minutesPastTheHourInUtc[i]) << "change " << i + 1;
    }
    for (const std::time_t change : changes) {
      const TimePoint at = std::chrono::system_clock::from_time_t(change);
      // One clock for a whole walk, so that it reads from its kept offset wherever it may; the
      // walk crosses the change forwards, then backwards, a second and a fraction at a time.
      TimeOfDayClock clock;
      for (TimePoint when = at - std::chrono::minutes(40); when < at + std::chrono::minutes(40);
           when += milliseconds(1'370)) {
        ASSERT_EQ(clock.readingAt(when), readingByLocaltime(when))
            << "forwards, " << std::chrono::duration<double>(when - at).count() << " s from it";
      }
      for (TimePoint when = at + std::chrono::minutes(40); when > at - std::chrono::minutes(40);
           when -= milliseconds(990)) {
        ASSERT_EQ(clock.readingAt(when), readingByLocaltime(when))
            << "backwards, " << std::chrono::duration<double>(when - at).count() << " s from it";
      }
      // The last second of the old offset and the first of the new one, from a fresh clock.
      for (const seconds step : {seconds(-1), seconds(0)}) {
        EXPECT_EQ(TimeOfDayClock{}.readingAt(at + step), readingByLocaltime(at + step));
      }
    }
  }
}

}  // namespace
}  // namespace vorlix
