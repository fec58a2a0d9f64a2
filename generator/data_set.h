#pragma once

// The data sets an identity can be drawn from: a value the generator is given.

#include <array>
#include <optional>
#include <string_view>

namespace vorlix {

/// Where an identity's texts and numbers come from.
enum class DataSet : unsigned char {
  classic,  ///< The interactive program's own lists and ranges: the default, never changed.
  us,       ///< Tables drawn from US public records, weighted as the people they count.
};

/// One data set as the command line and the manual name it.
struct DataSetInfo {
  DataSet set;
  std::string_view name;
  std::string_view description;  ///< One line, for --help.
};

/// Every data set, the default first.
inline constexpr std::array dataSets{
    DataSetInfo{DataSet::classic, "classic", "the interactive program's own lists"},
    DataSetInfo{DataSet::us, "us",
                "US public records: SSA names, Census surnames, GeoNames places"},
};

/// The row of `set`.
const DataSetInfo& dataSetInfo(DataSet set);

/// The set called `name`, if any.
std::optional<DataSet> dataSetNamed(std::string_view name);

}  // namespace vorlix
