#pragma once

// The texts of the lookup lists in list order, for tests that look at a list as a whole.

#include <string_view>
#include <vector>

#include "generator/lookup_lists.h"

namespace vorlix {

using Texts = std::vector<std::string_view>;

/// Every entry of `list`, read through the lookup by position, in list order.
template <int Rows>
Texts textsOf(const LookupList<std::string_view, Rows>& list) {
  Texts texts;
  for (int k = 1; k <= list.rows(); ++k) texts.push_back(list.at(k));
  return texts;
}

/// One field of every CityList row, in row order.
inline Texts cityTexts(std::string_view CityRow::*field) {
  Texts texts;
  for (int k = 1; k <= CityList.rows(); ++k) texts.push_back(CityList.at(k).*field);
  return texts;
}

}  // namespace vorlix
