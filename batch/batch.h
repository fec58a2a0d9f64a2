#pragma once

#include <cstdint>
#include <optional>

#include "batch/formats.h"
#include "generator/personal_record.h"

namespace vorlix {

/// The part of a batch that one run writes: the `index`-th of `count` near-equal parts, counted
/// from 1, the first count mod N of them one identity longer than the rest.
struct Shard {
  std::uint64_t index = 1;
  std::uint64_t count = 1;

  friend bool operator==(const Shard&, const Shard&) = default;
};

/// The identities of a part of a batch: those at `begin` to `end` (not included), counted from
/// 0 in the whole batch.
struct BatchRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;

  friend bool operator==(const BatchRange&, const BatchRange&) = default;
};

/// Where `shard` of a batch of `count` identities lies in it. Precondition: 1 <= shard.index <=
/// shard.count.
BatchRange rangeOf(Shard shard, std::uint64_t count);

/// A batch of identities, as the command line asks for it.
struct BatchOptions {
  BatchLayout layout;                 ///< The format, fields and count of the whole batch.
  std::optional<FirstNameList> sex;   ///< Not given: drawn for each identity.
  std::optional<std::uint64_t> seed;  ///< Not given: drawn from the system's entropy.
  std::uint64_t first = 1;            ///< The ordinal, and id, of the batch's first identity.
  Shard shard;                        ///< The part of the batch to write.

  friend bool operator==(const BatchOptions&, const BatchOptions&) = default;
};

/// Where a batch writes and what it tells on the way.
struct BatchOutput {
  int output = -1;                ///< Where the identities go.
  std::optional<int> progress;    ///< Where a progress indicator is shown while the batch runs.
  std::optional<int> seedReport;  ///< Where the seed is told before the batch starts.
};

/// Writes `options.shard` of the batch to `to.output` through a buffer of fixed size. Identity
/// k of the batch (counted from 0) is identity first + k of the seed, made from the seed and
/// its ordinal alone; a batch without a seed draws one from the system's entropy first, and is
/// then written as a seeded one. Only the first shard writes the format's start (its header)
/// and only the last its end, so the shards of a batch put together in order are the whole
/// batch, byte for byte. Throws FatalError("cannot write output: <reason>") when the output
/// cannot be written, std::system_error when the system gives no entropy.
void writeBatch(const BatchOptions& options, const BatchOutput& to);

}  // namespace vorlix
