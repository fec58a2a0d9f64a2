#include "base/template_markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlix {
namespace {

// Each marker is given its name, its word and the line before it; an '@' that starts no
// marker stands for itself.
TEST(TemplateMarkersTest, MarkersAreFilledAndEverythingElseStays) {
  std::vector<std::string> seen;
  const auto fill = [&](std::string_view name, std::string_view word, std::string_view line) {
    seen.push_back(std::string(name) + "|" + std::string(word) + "|" + std::string(line));
    return std::string("<").append(name).append(">");
  };
  EXPECT_EQ(fillMarkers("a\n  @ONE@ and @TWO:x-1@, mail@example.org @ @lower@ @A:@ @B:b", fill),
            "a\n  <ONE> and <TWO>, mail@example.org @ @lower@ @A:@ @B:b");
  EXPECT_EQ(seen, (std::vector<std::string>{"ONE||  ", "TWO|x-1|  <ONE> and "}));
  EXPECT_EQ(fillMarkers("", fill), "");
  EXPECT_EQ(fillMarkers("@@", fill), "@@");
}

}  // namespace
}  // namespace vorlix
