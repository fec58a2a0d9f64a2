#include "batch/batch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/sink.h"
#include "base/test_descriptors.h"

namespace vorlix {
namespace {

BatchOptions seededBatch(std::uint64_t count, RecordFormat format, std::uint64_t seed = 1) {
  BatchOptions options;
  options.layout.count = count;
  options.layout.format = format;
  options.seed = seed;
  return options;
}

std::string batchOf(const BatchOptions& options, unsigned jobs = 1) {
  StringSink sink;
  BatchOutput to;
  to.output = &sink;
  to.jobs = jobs;
  writeBatch(options, to);
  return sink.take();
}

std::string goldenPath(const FormatInfo& info) {
  return std::string(VORLIX_SOURCE_DIR) + "/batch/testdata/seed1." + std::string(info.extension);
}

std::string goldenFile(const FormatInfo& info) {
  std::ifstream file(goldenPath(info), std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// `--seed 1 --count 20` in each format, as kept in batch/testdata by the name a download gets,
// seed1.<extension>. A change to the draws, the lists or a format shows here as a difference.
// After a deliberate change, or for a new format, write them again with
// batch/testdata/regenerate, and read the difference before committing it.
TEST(BatchTest, SeedOneIsByteForByteTheGoldenBatch) {
  const bool writing = std::getenv("VORLIX_WRITE_GOLDEN_BATCHES") != nullptr;
  for (const FormatInfo& info : formats) {
    SCOPED_TRACE(goldenPath(info));
    const std::string batch = batchOf(seededBatch(20, info.format));
    if (writing) {
      std::ofstream(goldenPath(info), std::ios::binary) << batch;
      ADD_FAILURE() << "written afresh: compare it with what it was before committing it";
      continue;
    }
    const std::string golden = goldenFile(info);
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(batch, golden);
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

// A batch without a seed draws one and then is that seed's batch, which the seed it tells makes
// again.
TEST(BatchTest, AnUnseededBatchIsTheBatchOfTheSeedItTells) {
  StringSink file;
  const Descriptor told = memoryFile();
  BatchOptions options = seededBatch(300, RecordFormat::csv);
  options.seed.reset();
  BatchOutput to;
  to.output = &file;
  to.seedReport = told.get();
  writeBatch(options, to);
  const std::string report = contentsOf(told);
  ASSERT_TRUE(report.starts_with("vorlix: seed ") && report.ends_with("\n")) << report;
  const std::uint64_t seed = std::stoull(report.substr(13));
  EXPECT_EQ(file.text(), batchOf(seededBatch(300, RecordFormat::csv, seed)));
  EXPECT_NE(batchOf(options), file.text()) << "two unseeded batches drew the same seed";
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
    DescriptorSink sink(full.get());
    BatchOutput to;
    to.output = &sink;
    writeBatch(seededBatch(10, RecordFormat::json), to);
    FAIL() << "the batch was written";
  } catch (const FatalError& error) {
    EXPECT_STREQ(error.what(), "cannot write output: No space left on device");
  }
}

// The processors that the calling thread may run on, in order.
std::vector<int> allowedProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return {};
  std::vector<int> processors;
  for (int at = 0; at < CPU_SETSIZE; ++at) {
    if (CPU_ISSET(at, &allowed)) processors.push_back(at);
  }
  return processors;
}

// defaultJobs() on a thread of its own that may run on `processors` alone, as taskset would let
// the whole process; 0 if that affinity could not be set.
unsigned defaultJobsOn(const std::vector<int>& processors) {
  unsigned jobs = 0;
  std::thread([&] {
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (const int at : processors) CPU_SET(at, &chosen);
    if (::sched_setaffinity(0, sizeof chosen, &chosen) != 0) {
      ADD_FAILURE() << "sched_setaffinity: " << std::system_category().message(errno);
      return;
    }
    if (allowedProcessors() != processors) {
      ADD_FAILURE() << "the thread's affinity is not the processors it was set to";
      return;
    }
    jobs = defaultJobs();
  }).join();
  return jobs;
}

// One job for each processor, whichever they are, and no more than eight. A machine that lets
// the test run on a single processor cannot tell one job for each from one job always: the test
// fails there, as it cannot show what it is for.
TEST(DefaultJobsTest, OneForEachProcessorThatTheProcessMayRunOnAtMostEight) {
  const std::vector<int> allowed = allowedProcessors();
  ASSERT_GE(allowed.size(), 2u)
      << "the test may run on " << allowed.size()
      << " processor(s): two are needed to tell one job from one for each";
  EXPECT_EQ(defaultJobsOn({allowed.front()}), 1u);
  EXPECT_EQ(defaultJobsOn({allowed.back()}), 1u);
  EXPECT_EQ(defaultJobsOn({allowed[0], allowed[1]}), 2u);
  EXPECT_EQ(defaultJobsOn({allowed.front(), allowed.back()}), 2u);
  EXPECT_EQ(defaultJobsOn(allowed), std::min<std::size_t>(allowed.size(), maxDefaultJobs));
}

TEST(ShardTest, NearEqualPartsTheFirstOnesLonger) {
  struct Case {
    std::uint64_t count;
    std::uint64_t shards;
    std::vector<BatchRange> ranges;
  };
  const Case cases[] = {
      {10, 1, {{0, 10}}},
      {10, 3, {{0, 4}, {4, 7}, {7, 10}}},
      {12, 4, {{0, 3}, {3, 6}, {6, 9}, {9, 12}}},
      {1, 1, {{0, 1}}},
      // More parts than identities: the last ones are empty.
      {2, 4, {{0, 1}, {1, 2}, {2, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " in " << c.shards);
    for (std::uint64_t k = 1; k <= c.shards; ++k) {
      EXPECT_EQ(rangeOf(Shard{k, c.shards}, c.count), c.ranges[k - 1]) << "shard " << k;
    }
  }
  // The largest batch in the most parts still adds up, with no overflow.
  constexpr std::uint64_t largest = 9'223'372'036'854'775'807;
  EXPECT_EQ(rangeOf(Shard{largest, largest}, largest), (BatchRange{largest - 1, largest}));
  EXPECT_EQ(rangeOf(Shard{3, 3}, largest).end, largest);
}

// The identities of a batch, or of its part, as the format writes them, one text each: the
// header (when `header`) and the statements around them left out.
std::vector<std::string> identitiesOf(RecordFormat format, const std::string& batch,
                                      bool header = true) {
  std::vector<std::string> identities;
  if (format == RecordFormat::text) {
    for (std::size_t from = 0; from < batch.size();) {
      std::size_t to = batch.find("\n\n", from);
      if (to == std::string::npos) to = batch.size() - 1;
      identities.push_back(batch.substr(from, to + 1 - from));
      from = to + 2;
    }
    return identities;
  }
  std::istringstream lines(batch);
  for (std::string line; std::getline(lines, line);) {
    if (format == RecordFormat::sql) {
      if (!line.starts_with("(")) continue;
      line.pop_back();  // the ',' or ';' that continues or ends its statement
    }
    if (format == RecordFormat::jsonArray) {
      if (!line.starts_with("{")) continue;  // the brackets of the array
      if (line.ends_with(",")) line.pop_back();
    }
    // The statements around a psql script's rows, and the end of its COPY.
    if (format == RecordFormat::psql &&
        (line.starts_with("BEGIN;") || line.starts_with("CREATE ") || line.starts_with("  ") ||
         line == ");" || line.starts_with("COPY ") || line == "\\." || line == "COMMIT;")) {
      continue;
    }
    identities.push_back(line);
  }
  // The header line.
  if (header && (format == RecordFormat::csv || format == RecordFormat::tsv)) {
    identities.erase(identities.begin());
  }
  return identities;
}

constexpr RecordFormat everyFormat[] = {
    RecordFormat::text,      RecordFormat::csv, RecordFormat::tsv, RecordFormat::json,
    RecordFormat::jsonArray, RecordFormat::sql, RecordFormat::psql};

// A batch that starts further along a seed holds that seed's identities from there on, its id
// counting from there: exactly the matching part of one batch from the start.
TEST(SliceTest, FirstStartsAtThatIdentityOfTheSeed) {
  constexpr std::uint64_t whole = 2'003;
  struct Case {
    std::uint64_t first;
    std::uint64_t count;
  };
  const Case cases[] = {{1, 1}, {1, 5}, {1'001, 1'000}, {2'003, 1}, {1'500, 504}, {7, 1'500}};
  for (const RecordFormat format : everyFormat) {
    SCOPED_TRACE(formatInfo(format).name);
    BatchOptions options = seededBatch(whole, format, 7);
    if (format != RecordFormat::text)
      options.layout.fields =
          std::get<FieldSelection>(parseFieldList("id,first_name,last_name,zip,birth_date"));
    const std::vector<std::string> all = identitiesOf(format, batchOf(options));
    ASSERT_EQ(all.size(), whole);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "--first " << c.first << " -n " << c.count);
      BatchOptions slice = options;
      slice.first = c.first;
      slice.layout.count = c.count;
      const std::vector<std::string> part = identitiesOf(format, batchOf(slice));
      ASSERT_EQ(part.size(), c.count);
      for (std::uint64_t k = 0; k < c.count; ++k) {
        ASSERT_EQ(part[k], all[c.first - 1 + k]) << "identity " << c.first + k;
      }
    }
  }
}

// The shards of a batch put together in order are the batch, byte for byte, in every format:
// the header only in the first, the end only in the last, and every identity in exactly one.
TEST(SliceTest, TheShardsPutTogetherAreTheWholeBatch) {
  struct Case {
    std::uint64_t count;
    std::uint64_t shards;
  };
  const Case cases[] = {{2'503, 1}, {2'503, 3}, {2'503, 8}, {1'000, 2}, {1, 1}, {1, 3}, {3, 5}};
  for (const RecordFormat format : everyFormat) {
    SCOPED_TRACE(formatInfo(format).name);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.count << " in " << c.shards << " shards");
      BatchOptions options = seededBatch(c.count, format, 3);
      options.first = 5;
      const std::string whole = batchOf(options);
      std::string joined;
      for (std::uint64_t k = 1; k <= c.shards; ++k) {
        options.shard = Shard{k, c.shards};
        const std::string part = batchOf(options);
        const BatchRange range = rangeOf(options.shard, c.count);
        ASSERT_EQ(identitiesOf(format, part, k == 1).size(), range.end - range.begin)
            << "shard " << k;
        joined += part;
      }
      EXPECT_EQ(joined, whole);
    }
  }
}

}  // namespace
}  // namespace vorlix
