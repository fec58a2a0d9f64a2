#include "generator/time_of_day.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vorlix {
namespace {

TEST(TimeOfDayReadingTest, CountsSecondsSinceMidnightWithHundredths) {
  struct Case {
    int hours, minutes, seconds, hundredths;
    float reading;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0.0f},        {0, 0, 0, 1, 0.01f},       {0, 0, 1, 0, 1.0f},
      {0, 1, 0, 0, 60.0f},       {1, 0, 0, 0, 3600.0f},     {12, 34, 56, 78, 45296.78f},
      {23, 59, 59, 99, 86399.99f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hours << ':' << c.minutes << ':' << c.seconds << '.'
                                    << c.hundredths);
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

TEST(TimeOfDaySecondsTest, FollowsTheLocalTimeZone) {
  // Five and a half hours east of UTC, in POSIX form so no zone files are needed.
  const ScopedTimeZone zone("VLX-05:30");
  const double utcSeconds =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const double expected = std::fmod(utcSeconds + 5.5 * 3600.0, 86400.0);
  const double reading = timeOfDaySeconds();
  // The two clock reads are close together; allow for a wrap past midnight.
  const double apart = std::fabs(reading - expected);
  EXPECT_LT(std::min(apart, 86400.0 - apart), 1.0);
}

}  // namespace
}  // namespace vorlix
