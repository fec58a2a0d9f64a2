#pragma once

// The city line of every CityList row taken apart into city, state and ZIP code,
// once, when the program is built.

#include <array>
#include <cstddef>
#include <string_view>

#include "generator/lookup_lists.h"

namespace vorlix {

/// The three parts of a city line: "Missoula, MT 59807" is "Missoula", "MT" and
/// "59807".
struct CityParts {
  std::string_view city;
  std::string_view state;
  std::string_view zip;

  friend constexpr bool operator==(const CityParts&, const CityParts&) = default;
};

namespace city_parts_detail {

// A city line ends in ", ", two capital letters, a blank and five digits.
inline constexpr std::size_t tailLength = 10;

constexpr bool isCityLine(std::string_view line) {
  if (line.size() <= tailLength) return false;
  const std::string_view tail = line.substr(line.size() - tailLength);
  const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (tail[0] != ',' || tail[1] != ' ' || !capital(tail[2]) || !capital(tail[3]) ||
      tail[4] != ' ') {
    return false;
  }
  for (std::size_t i = 5; i < tailLength; ++i) {
    if (!digit(tail[i])) return false;
  }
  return true;
}

}  // namespace city_parts_detail

/// Takes a city line apart. Precondition: it has the form of CityList's lines,
/// "<city>, <two capitals> <five digits>".
constexpr CityParts splitCityLine(std::string_view line) {
  const std::size_t cityLength = line.size() - city_parts_detail::tailLength;
  return {line.substr(0, cityLength), line.substr(cityLength + 2, 2),
          line.substr(cityLength + 5, 5)};
}

/// Row k of CityList (counted from 1) is entry k - 1.
inline constexpr std::array<CityParts, CityList.rows()> CityPartsList = [] {
  std::array<CityParts, CityList.rows()> parts{};
  for (int row = 1; row <= CityList.rows(); ++row) {
    parts[static_cast<std::size_t>(row - 1)] = splitCityLine(CityList.at(row).cityLine);
  }
  return parts;
}();

/// The parts of the city line of CityList row `row`, counted from 1.
constexpr const CityParts& cityPartsOf(int row) {
  return CityPartsList[static_cast<std::size_t>(row - 1)];
}

static_assert(
    [] {
      for (int row = 1; row <= CityList.rows(); ++row) {
        if (!city_parts_detail::isCityLine(CityList.at(row).cityLine)) return false;
      }
      return true;
    }(),
    "every city line is \"<city>, <state> <zip>\"");

}  // namespace vorlix
