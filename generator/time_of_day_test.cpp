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

}  // namespace
}  // namespace vorlix
