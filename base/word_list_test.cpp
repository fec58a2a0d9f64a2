#include "base/word_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlix {
namespace {

TEST(WordListTest, NamesAreSeparatedByCommasAndTheLastByTheConjunction) {
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{}, ""},
      {{"csv"}, "csv"},
      {{"csv", "tsv"}, "csv or tsv"},
      {{"csv", "tsv", "sql"}, "csv, tsv or sql"},
      // A name that holds the conjunction or a comma is still one name.
      {{"a or b", "c, d"}, "a or b or c, d"},
  };
  for (const auto& [names, list] : cases) EXPECT_EQ(listOf(names, "or"), list);
}

}  // namespace
}  // namespace vorlix
