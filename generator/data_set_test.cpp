/*
 * Checks that the table of data sets and its two lookups agree, by name and by value.
 */
#include "generator/data_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace vorlix {
namespace {

TEST(DataSetTest, EachSetIsFoundByItsNameAndNoOtherNameFindsOne) {
  std::set<std::string_view> names;
  for (const DataSetInfo& info : dataSets) {
    SCOPED_TRACE(info.name);
    // insert gives false for a name already seen, so two sets sharing one fail here.
    EXPECT_TRUE(names.insert(info.name).second);
    EXPECT_EQ(dataSetNamed(info.name), info.set);
    EXPECT_EQ(dataSetInfo(info.set).name, info.name);
    EXPECT_FALSE(info.description.empty());
  }
  // Matching is exact: case is not folded and blanks are not trimmed.
  for (const std::string_view name : {"", "US", "classic ", "uk"}) {
    EXPECT_EQ(dataSetNamed(name), std::nullopt) << name;
  }
  EXPECT_EQ(dataSets.front().set, DataSet::classic) << "the default comes first";
}

}  // namespace
}  // namespace vorlix
