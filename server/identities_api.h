#pragma once

// GET /api/identities: the batch options as query parameters, each by its name in the table of
// batch options (batch/batch_options.h) and read by its reader, so that a value is refused
// with the command line's own message and the body is what `vorlix` writes for the same
// options.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "batch/batch.h"
#include "batch/batch_options.h"
#include "batch/option_readers.h"

namespace vorlix {

/// The most identities one request may ask for unless --max-count says otherwise.
inline constexpr std::uint64_t defaultMaxCount = 1'000'000;

/// What a request for identities asks for.
struct IdentitiesRequest {
  /// One identity as a JSON array, what a front end fetches, unless the query says otherwise.
  BatchOptions batch = [] {
    BatchOptions options;
    options.layout.count = 1;
    options.layout.format = RecordFormat::jsonArray;
    return options;
  }();
  bool download = false;  ///< Sent as a file to save, with a name.
};

/// A query parameter that only the server has.
struct ServerParameter {
  std::string_view name;
  /// What the manual page says of it, in tools/docs.h's markup.
  std::string_view manual;
};

/// The parameters that only the server has: download.
std::span<const ServerParameter> serverParameters();

/// The names of every query parameter, the batch options' and then the server's own.
std::vector<std::string_view> identitiesParameters();

/// The request that the query string `query` makes, with at most `maxCount` identities; or the
/// message that says what is wrong: a parameter unknown or given twice, a value refused as the
/// command line refuses it, or options that do not go together. A known parameter with an empty
/// value, as a form sends a field left blank, counts as not given; an unknown one is refused
/// whatever its value.
Reading<IdentitiesRequest> readIdentitiesQuery(std::string_view query, std::uint64_t maxCount);

/// A batch option as a query writes it: "header=no", "count", "first=12".
std::string spelledInQuery(const BatchOption& option, std::string_view value);

/// The body of an error response: {"error": "<message>"}, the message escaped as JSON has it.
std::string errorBody(std::string_view message);

}  // namespace vorlix
