/*
 * Turns the query string of a request for identities into an IdentitiesRequest, or into a Refusal
 * with the message to show. The query is split into parameters, each name is looked up among the
 * batch options and the server's own, and the value goes to the batch options' reader or, for
 * download, to readYesNo. The first problem found ends the reading. Options that must agree with
 * each other are checked after the last parameter.
 */
#include "server/identities_api.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/quoting.h"
#include "base/word_list.h"
#include "batch/escaping.h"
#include "server/query.h"

namespace vorlix {
namespace {

// The query reader matches download as entry 0: a further entry would be listed among the
// parameters yet refused as unknown until the reader handles it.
constexpr std::array<ServerParameter, 1> ownParameters{{
    {"download",
     "**yes** sends the batch as a file to save, with a **Content-Disposition** that names it "
     "**identities.**_extension_ by its format; **no**, the default, as a page to show."},
}};

}  // namespace

std::span<const ServerParameter> serverParameters() { return ownParameters; }

std::vector<std::string_view> identitiesParameters() {
  std::vector<std::string_view> names;
  for (const BatchOption& option : batchOptions()) names.push_back(option.name);
  for (const ServerParameter& parameter : ownParameters) names.push_back(parameter.name);
  return names;
}

std::string spelledInQuery(const BatchOption& option, std::string_view value) {
  std::string spelled(option.name);
  if (!value.empty()) spelled.append("=").append(value);
  return spelled;
}

Reading<IdentitiesRequest> readIdentitiesQuery(std::string_view query, std::uint64_t maxCount) {
  const Reading<std::vector<QueryParameter>> read = readQuery(query);
  if (const auto* refusal = std::get_if<Refusal>(&read)) return *refusal;
  IdentitiesRequest request;
  BatchOptionsReader reader(request.batch, BatchLimits{.maxCount = maxCount});
  std::vector<std::string> seen;
  for (const QueryParameter& parameter : std::get<std::vector<QueryParameter>>(read)) {
    const BatchOption* option = batchOptionNamed(parameter.name);
    const bool download = parameter.name == ownParameters[0].name;
    if (option == nullptr && !download) {
      return Refusal{"unknown parameter " + quote(parameter.name) +
                     "; the parameters are: " + listOf(identitiesParameters(), "and")};
    }
    // A field of a form left blank comes as an empty value: the parameter is not given.
    if (parameter.value.empty()) continue;
    // Blank values never reach this list, so "count=&count=2" is not given twice.
    if (std::find(seen.begin(), seen.end(), parameter.name) != seen.end()) {
      return Refusal{"parameter " + quote(parameter.name) + " is given twice"};
    }
    seen.push_back(parameter.name);
    if (download) {
      const Reading<bool> yes = readYesNo("download", parameter.value);
      if (const auto* refusal = std::get_if<Refusal>(&yes)) return *refusal;
      request.download = std::get<bool>(yes);
    } else if (auto problem = reader.take(*option, parameter.value)) {
      return Refusal{*problem};
    }
  }
  // Parameters come in any order, so a seed may follow the shard that needs it: such rules wait
  // for the loop's end.
  if (auto problem = reader.problem(spelledInQuery)) return Refusal{*problem};
  request.batch = reader.options();
  return request;
}

std::string errorBody(std::string_view message) {
  // The size is computed from the message's length alone, so it is room for the worst case; the
  // resize cuts it to what was written.
  std::string escaped(escapedSize(Quoting::json, message.size()), '\0');
  escaped.resize(
      static_cast<std::size_t>(escape(Quoting::json, escaped.data(), message) - escaped.data()));
  return "{\"error\": \"" + escaped + "\"}\n";
}

}  // namespace vorlix
