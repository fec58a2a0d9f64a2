#pragma once

#include <cstdint>
#include <optional>

#include "batch/formats.h"
#include "generator/personal_record.h"

namespace vorlix {

/// A batch of identities, as the command line asks for it.
struct BatchOptions {
  BatchLayout layout;                 ///< The format, fields and count.
  std::optional<FirstNameList> sex;   ///< Not given: drawn for each identity.
  std::optional<std::uint64_t> seed;  ///< Not given: the system's entropy.

  friend bool operator==(const BatchOptions&, const BatchOptions&) = default;
};

/// Writes the batch to `output` through a buffer of fixed size: with `options.seed`, from that
/// seed and with each record reseeded by its ordinal, so the bytes depend on the options alone;
/// without it, from the system's entropy and the clock. With `progress`, shows a progress
/// indicator there while the batch runs and erases it at the end. Throws FatalError("cannot
/// write output: <reason>") when the output cannot be written.
void writeBatch(const BatchOptions& options, int output, std::optional<int> progress);

}  // namespace vorlix
