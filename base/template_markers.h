#pragma once

// The markers of the templates that the program's tables fill: the manual page, the bash
// completion and the page at /. A marker is '@', a name in capitals and underscores,
// optionally ':' and a word in lower case, digits and '-', and '@', as in @FORMATS@ or
// @SPELLINGS:format@. An '@' that starts no such marker stands for itself.

#include <functional>
#include <string>
#include <string_view>

namespace vorlix {

/// What takes the place of a marker, given its name, its word (empty for a marker without one)
/// and what stands before it on its line.
using MarkerFiller =
    std::function<std::string(std::string_view name, std::string_view word, std::string_view line)>;

/// `text` with each marker replaced by what `fill` gives for it.
std::string fillMarkers(std::string_view text, const MarkerFiller& fill);

}  // namespace vorlix
