#include "base/progress_meter.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlix {
namespace {

using std::chrono::milliseconds;

// What erases a line of `length` characters: blanks over it between carriage returns.
std::string erasing(std::size_t length) {
  std::string text(length + 2, ' ');
  text.front() = '\r';
  text.back() = '\r';
  return text;
}

TEST(ProgressMeterTest, FirstShownAfterASecondThenAtMostTenTimesASecond) {
  const ProgressMeter::Clock::time_point start{};
  ProgressMeter meter(1'000'000, start);
  EXPECT_EQ(meter.update(1'000, start + milliseconds(10)), "");
  EXPECT_EQ(meter.update(99'000, start + milliseconds(999)), "");
  EXPECT_EQ(meter.update(100'000, start + milliseconds(1'000)),
            "\r100000 of 1000000 identities (10%), 100000 a second");
  EXPECT_EQ(meter.update(105'000, start + milliseconds(1'050)), "");
  EXPECT_EQ(meter.update(109'000, start + milliseconds(1'099)), "");
  EXPECT_EQ(meter.update(550'000, start + milliseconds(1'100)),
            "\r550000 of 1000000 identities (55%), 500000 a second");
  // The next update is due 100 ms after the last shown, not on a fixed grid.
  EXPECT_EQ(meter.update(560'000, start + milliseconds(1'199)), "");
  EXPECT_EQ(meter.update(1'000'000, start + milliseconds(2'000)),
            "\r1000000 of 1000000 identities (100%), 500000 a second");
  // Erasing blanks out the longest line shown.
  EXPECT_EQ(meter.finish(), erasing(53));
}

TEST(ProgressMeterTest, AShorterLineBlanksWhatIsLeftOfTheLongerOneBefore) {
  const ProgressMeter::Clock::time_point start{};
  ProgressMeter meter(50, start);
  EXPECT_EQ(meter.update(10, start + milliseconds(1'000)),
            "\r10 of 50 identities (20%), 10 a second");
  EXPECT_EQ(meter.update(11, start + milliseconds(11'000)),
            "\r11 of 50 identities (22%), 1 a second ");
}

TEST(ProgressMeterTest, ABatchOverWithinTheFirstSecondNeverShowsOrErasesAnything) {
  const ProgressMeter::Clock::time_point start{};
  ProgressMeter meter(10, start);
  EXPECT_EQ(meter.update(10, start + milliseconds(900)), "");
  EXPECT_EQ(meter.finish(), "");
}

TEST(ProgressMeterTest, PercentStaysExactForTheLargestCount) {
  const ProgressMeter::Clock::time_point start{};
  constexpr std::uint64_t largest = 9223372036854775807u;
  ProgressMeter meter(largest, start);
  const std::string line(meter.update(largest / 2, start + milliseconds(1'000)));
  EXPECT_TRUE(line.starts_with("\r4611686018427387903 of 9223372036854775807 identities (49%), "))
      << line;
}

// Output that stalls for seconds and then drains comes back with one line, and the next one is
// due a tenth of a second after it: the stall does not save up updates to show at once.
TEST(ProgressMeterTest, AfterAStallTheLinesComeNoOftenerThanTenASecond) {
  const ProgressMeter::Clock::time_point start{};
  ProgressMeter meter(1'000'000, start);
  EXPECT_NE(meter.update(1'000, start + milliseconds(1'000)), "");
  // Nothing written for four seconds, then the buffer drains in a rush of flushes.
  EXPECT_NE(meter.update(2'000, start + milliseconds(5'000)), "");
  int shown = 0;
  for (int ms = 1; ms <= 1'000; ++ms) {
    if (!meter.update(2'000 + static_cast<std::uint64_t>(ms), start + milliseconds(5'000 + ms))
             .empty())
      ++shown;
  }
  EXPECT_EQ(shown, 10);
}

// On a narrow terminal the line leaves the last column free and never wraps, which would leave
// a row behind at every update: the rate goes first, then the counts.
TEST(ProgressMeterTest, TheLineFitsTheTerminalsWidth) {
  const ProgressMeter::Clock::time_point start{};
  struct Case {
    std::size_t columns;
    std::string line;
  };
  const Case cases[] = {
      {0, "\r500000 of 1000000 identities (50%), 500000 a second"},
      {80, "\r500000 of 1000000 identities (50%), 500000 a second"},
      {52, "\r500000 of 1000000 identities (50%), 500000 a second"},
      {51, "\r500000 of 1000000 (50%)"},
      {30, "\r500000 of 1000000 (50%)"},
      {20, "\r50%"},
      {3, "\r50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    ProgressMeter meter(1'000'000, start);
    EXPECT_EQ(meter.update(500'000, start + milliseconds(1'000), c.columns), c.line);
    // Erasing blanks what was shown, and no more.
    EXPECT_EQ(meter.finish(), erasing(c.line.size() - 1));
  }
  // A terminal one column wide has no room for a line at all.
  ProgressMeter narrowest(1'000'000, start);
  EXPECT_EQ(narrowest.update(500'000, start + milliseconds(1'000), 1), "\r");
  EXPECT_EQ(narrowest.finish(), "");
  // A terminal made narrower between two lines: the blanks after a shorter line stop short of
  // the last column too.
  ProgressMeter meter(1'000'000, start);
  meter.update(500'000, start + milliseconds(1'000), 80);
  EXPECT_EQ(meter.update(600'000, start + milliseconds(1'200), 30),
            "\r600000 of 1000000 (60%)" + std::string(29 - 23, ' '));
}

}  // namespace
}  // namespace vorlix
