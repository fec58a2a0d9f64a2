#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vorlix {

/// `names` as a list in words, as messages and help texts name several things: "csv, tsv and
/// sql" with `conjunction` "and", "a or b" for two, the name alone for one, "" for none.
std::string listOf(std::span<const std::string_view> names, std::string_view conjunction);

}  // namespace vorlix
