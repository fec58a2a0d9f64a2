#pragma once

// The fixed ranges that a record's numbers are drawn from.

namespace vorlix {

/// A draw gives floor(u * span) + base: a whole number from base to base + span - 1.
struct Range {
  int span;
  int base;

  constexpr int lowest() const { return base; }
  constexpr int highest() const { return base + span - 1; }
};

inline constexpr Range houseNumberRange{3000, 100};
inline constexpr Range exchangeRange{901, 99};
inline constexpr Range lineNumberRange{9001, 999};
inline constexpr Range birthDayRange{28, 1};  // Every month has day 28.
inline constexpr Range birthMonthRange{12, 1};
inline constexpr Range birthYearRange{25, 60};

}  // namespace vorlix
