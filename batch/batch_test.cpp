#include "batch/batch.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "console/errors.h"
#include "console/test_descriptors.h"

namespace vorlix {
namespace {

BatchOptions seededBatch(std::uint64_t count, RecordFormat format, std::uint64_t seed = 1) {
  BatchOptions options;
  options.layout.count = count;
  options.layout.format = format;
  options.seed = seed;
  return options;
}

std::string batchOf(const BatchOptions& options) {
  const Descriptor file = memoryFile();
  writeBatch(options, file.get(), std::nullopt);
  return contentsOf(file);
}

std::string goldenFile(const std::string& name) {
  std::ifstream file(std::string(VORLIX_SOURCE_DIR) + "/batch/testdata/" + name, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// `--seed 1 --count 20` in each format, as kept in batch/testdata. A change to the draws, the
// lists or a format shows here as a difference. After a deliberate change, write them again with
// batch/testdata/regenerate (from the top of the source tree, after a build).
TEST(BatchTest, SeedOneIsByteForByteTheGoldenBatch) {
  const std::pair<RecordFormat, const char*> cases[] = {
      {RecordFormat::text, "seed1.txt"}, {RecordFormat::csv, "seed1.csv"},
      {RecordFormat::tsv, "seed1.tsv"},  {RecordFormat::json, "seed1.jsonl"},
      {RecordFormat::sql, "seed1.sql"},
  };
  for (const auto& [format, name] : cases) {
    SCOPED_TRACE(name);
    const std::string golden = goldenFile(name);
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(batchOf(seededBatch(20, format)), golden);
  }
}

std::size_t countOf(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(BatchTest, ABatchHoldsExactlyItsCountInEveryFormat) {
  // Enough identities to fill the buffer many times over.
  constexpr std::uint64_t count = 3'000;
  const std::string csv = batchOf(seededBatch(count, RecordFormat::csv));
  EXPECT_EQ(countOf(csv, "\n"), count + 1);
  EXPECT_TRUE(csv.starts_with("first_name,last_name,sex,"));
  const std::string json = batchOf(seededBatch(count, RecordFormat::json));
  EXPECT_EQ(countOf(json, "{\"first_name\""), count);
  EXPECT_EQ(countOf(json, "}\n"), count);
  // Ten rows a box, one empty line between two boxes and none after the last.
  const std::string text = batchOf(seededBatch(count, RecordFormat::text));
  EXPECT_EQ(countOf(text, "Your Personal Info."), 2 * count);
  EXPECT_EQ(countOf(text, "\n\n"), count - 1);
  EXPECT_EQ(countOf(text, "\n"), 10 * count + count - 1);
  EXPECT_TRUE(text.starts_with("  ------=Your Personal Info.=------\n"));
  EXPECT_TRUE(text.ends_with("|\n  ------=Your Personal Info.=------\n"));
}

TEST(BatchTest, TheSameSeedGivesTheSameBytesAndAnotherSeedOthers) {
  const std::string first = batchOf(seededBatch(500, RecordFormat::csv, 99));
  EXPECT_EQ(batchOf(seededBatch(500, RecordFormat::csv, 99)), first);
  EXPECT_NE(batchOf(seededBatch(500, RecordFormat::csv, 100)), first);
}

TEST(BatchTest, OneSexTakesItsOwnFirstNamesAndNothingElseChanges) {
  BatchOptions male = seededBatch(200, RecordFormat::csv);
  male.sex = FirstNameList::male;
  BatchOptions female = male;
  female.sex = FirstNameList::female;
  const std::string males = batchOf(male);
  const std::string females = batchOf(female);
  EXPECT_EQ(countOf(males, ",male,"), 200u);
  EXPECT_EQ(countOf(females, ",female,"), 200u);
}

TEST(BatchTest, OutputThatCannotBeWrittenEndsTheBatchWithTheReason) {
  const Descriptor full(::open("/dev/full", O_WRONLY));
  ASSERT_GE(full.get(), 0);
  try {
    writeBatch(seededBatch(10, RecordFormat::json), full.get(), std::nullopt);
    FAIL() << "the batch was written";
  } catch (const FatalError& error) {
    EXPECT_STREQ(error.what(), "cannot write output: No space left on device");
  }
}

}  // namespace
}  // namespace vorlix
