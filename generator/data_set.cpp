/*
 * Finds rows of dataSets by linear search, by value or by exact name.
 */
#include "generator/data_set.h"

#include <algorithm>

namespace vorlix {

const DataSetInfo& dataSetInfo(DataSet set) {
  // Each DataSet value needs a row in dataSets, as the result is dereferenced unchecked.
  return *std::find_if(dataSets.begin(), dataSets.end(),
                       [&](const DataSetInfo& info) { return info.set == set; });
}

std::optional<DataSet> dataSetNamed(std::string_view name) {
  for (const DataSetInfo& info : dataSets) {
    if (info.name == name) return info.set;
  }
  return std::nullopt;
}

}  // namespace vorlix
