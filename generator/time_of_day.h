#pragma once

namespace vorlix {

/// The reading for a local time of day: ((hours * 60 + minutes) * 60 + seconds)
/// * 100 + hundredths, divided by 100, as seconds since midnight. Preconditions:
/// 0 <= hours < 24, 0 <= minutes < 60, 0 <= seconds < 60, 0 <= hundredths < 100;
/// the result is then at least 0 and below 86400.
float timeOfDayReading(int hours, int minutes, int seconds, int hundredths);

/// The system clock's local time of day in seconds since midnight, to the
/// hundredth of a second: at least 0 and below 86400.
float timeOfDaySeconds();

}  // namespace vorlix
