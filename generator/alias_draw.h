#pragma once

// Weighted draws in constant time, by the alias method (Walker 1977; the tables are built by
// Vose's method when the tables are made, tools/data/make_us_tables.py): one uniform column,
// one comparison, one row, however long the table.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorlix {

/// The row of `Table` (a table of generator/us_tables.h, with its alias table) that 64 random
/// bits choose. The top 32 bits pick the column by
/// multiply-shift, each of the rows columns as likely as the next to within rows / 2^32 of its
/// share (under 3e-5 for the largest table); the low 32 bits pick between the column's own row
/// (below its threshold) and its alias. The tables give each row its weight's share of
/// rows * 2^32 to the unit (rounded once, when they are made).
template <typename Table>
std::uint32_t aliasDraw(std::uint64_t bits) {
  const auto column = static_cast<std::uint32_t>(((bits >> 32) * Table::rows) >> 32);
  const auto& entry = Table::alias[column];
  // The pick as an index, not a branch: which way it goes is a coin toss that the processor
  // cannot predict, and as a branch it cost a us identity some 50 ns of 160 (usIdentityAt over
  // 4,096 identities, all draws made).
  const std::uint32_t picks[2] = {column, entry.row};
  return picks[static_cast<std::uint32_t>(bits) >= entry.threshold];
}

/// The value of text column `Column` in row `row` of its table, in its fixed slot: data() has
/// the slot's full Column::slot bytes readable, zero after the value's end, so a writer may
/// copy the slot whole and advance by size().
template <typename Column>
std::string_view textAt(std::uint32_t row) {
  const auto& entry = Column::Table::data[row];
  if constexpr (requires { Column::index; }) {
    const auto& text = Column::entries[entry.*Column::index];
    return {text.text, text.length};
  } else {
    return {entry.*Column::text, entry.*Column::length};
  }
}

/// The value of integer column `Column` in row `row` of its table.
template <typename Column>
auto valueAt(std::uint32_t row) {
  return Column::Table::data[row].*Column::value;
}

}  // namespace vorlix
