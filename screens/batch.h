#pragma once

#include <optional>

#include "screens/command_line.h"

namespace vorlix {

/// Writes `options.count` identities to `output` in `options.format`, through a buffer of fixed
/// size: with `options.seed`, from that seed and with each record reseeded by its ordinal, so
/// the bytes depend on the options alone; without it, from the system's entropy and the clock.
/// With `progress`, shows a progress indicator there while the batch runs and erases it at the
/// end. Throws FatalError("cannot write output: <reason>") when the output cannot be written.
void writeBatch(const Options& options, int output, std::optional<int> progress);

}  // namespace vorlix
