#pragma once

// The readers of a batch's options, for every front end that takes them as text: the command
// line (--count=5) and an HTTP query (?count=5) read the same value the same way and say the
// same thing about a value they cannot use. Each gives the value, or the message that says why
// it cannot be used, in the words of coreutils' messages, the text taken from the user quoted
// as `quote` quotes it.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "batch/batch.h"
#include "batch/fields.h"
#include "batch/formats.h"

namespace vorlix {

/// Why a value cannot be used.
struct Refusal {
  std::string message;
};

/// A value read, or why it cannot be used.
template <typename T>
using Reading = std::variant<T, Refusal>;

/// The largest count, ordinal and id: every id fits in a signed 64-bit column.
inline constexpr std::uint64_t largestCount = std::numeric_limits<std::int64_t>::max();
/// The largest seed.
inline constexpr std::uint64_t largestSeed = std::numeric_limits<std::uint64_t>::max();

/// A whole number in decimal digits alone, from `low` to `high`: no sign, no blanks, nothing
/// after it. `what` names it in the message: "invalid count 'ten': not a whole number".
Reading<std::uint64_t> readWholeNumber(std::string_view what, std::string_view text,
                                       std::uint64_t low, std::uint64_t high);

Reading<std::uint64_t> readCount(std::string_view text);
Reading<std::uint64_t> readSeed(std::string_view text);
Reading<std::uint64_t> readFirst(std::string_view text);
/// "K/N": the K-th of N parts.
Reading<Shard> readShard(std::string_view text);
Reading<RecordFormat> readFormat(std::string_view text);
/// The fields that a comma-separated list names (parseFieldList).
Reading<FieldSelection> readFields(std::string_view text);
/// A table's name: a plain identifier that neither SQLite nor PostgreSQL reserves.
Reading<std::string> readTable(std::string_view text);
/// A data set by its name (dataSets).
Reading<DataSet> readDataSet(std::string_view text);
/// "yes" or "no"; `what` names it in the message: "invalid header 'off': it must be yes or no".
Reading<bool> readYesNo(std::string_view what, std::string_view text);

/// What a table's name must be, as messages and --help say it.
std::string tableRule();

}  // namespace vorlix
