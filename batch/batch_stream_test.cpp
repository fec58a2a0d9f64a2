#include "batch/batch_stream.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/test_deadline.h"
#include "batch/worker_pool.h"
#include "generator/record_generator.h"

namespace vorlix {
namespace {

StreamPlan planOf(RecordFormat format, std::uint64_t begin, std::uint64_t end,
                  std::uint64_t count) {
  StreamPlan plan;
  plan.layout.format = format;
  plan.layout.count = count;
  plan.seed = 17;
  plan.first = 3;
  plan.begin = begin;
  plan.end = end;
  return plan;
}

// All the pieces of a stream, joined, and how many identities it said it had given after each.
struct Taken {
  std::string bytes;
  std::vector<std::uint64_t> given;
};

Taken takeAll(BatchStream& stream) {
  Taken taken;
  for (std::string_view piece = stream.next(); !piece.empty(); piece = stream.next()) {
    EXPECT_LE(piece.size(), BatchStream::runBytes);
    taken.bytes += piece;
    taken.given.push_back(stream.identitiesGiven());
  }
  return taken;
}

// What the stream must give: the start, identities begin to end as the writer writes each, and
// the end, each where the plan has it.
std::string expectedOf(const StreamPlan& plan) {
  const auto writer = writerFor(plan.layout);
  std::string bytes = plan.withStart ? std::string(writer->start()) : "";
  std::vector<char> room(writer->maxRecordSize() + RecordWriter::slack);
  for (std::uint64_t index = plan.begin; index < plan.end; ++index) {
    const char* end =
        writer->write(room.data(), identityAt(plan.seed, plan.first + index, plan.sex), index);
    bytes.append(static_cast<const char*>(room.data()), end);
  }
  if (plan.withEnd) bytes += writer->end();
  return bytes;
}

// Identity k depends on the seed and k alone, so however many workers make the runs and
// whatever part of a batch a stream writes, its pieces put together are the same bytes.
TEST(BatchStreamTest, ThePiecesAreTheSameBytesForAnyNumberOfJobs) {
  struct Range {
    std::uint64_t begin;
    std::uint64_t end;
    bool withStart;
    bool withEnd;
  };
  // Empty, one identity, less than a run, many runs, and runs that do not fill the last.
  const Range ranges[] = {{0, 0, true, true},
                          {0, 1, true, true},
                          {5, 905, false, true},
                          {0, 10'000, true, false},
                          {1'234, 9'876, false, false}};
  for (const RecordFormat format : {RecordFormat::text, RecordFormat::csv, RecordFormat::tsv,
                                    RecordFormat::json, RecordFormat::sql}) {
    for (const Range& range : ranges) {
      StreamPlan plan = planOf(format, range.begin, range.end, 10'000);
      plan.withStart = range.withStart;
      plan.withEnd = range.withEnd;
      const std::string expected = expectedOf(plan);
      for (const unsigned jobs : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message() << formatInfo(format).name << " " << range.begin << " to "
                                        << range.end << ", " << jobs << " jobs");
        BatchStream stream(plan, jobs);
        const Taken taken = takeAll(stream);
        ASSERT_EQ(taken.bytes.size(), expected.size());
        EXPECT_TRUE(taken.bytes == expected);
        EXPECT_EQ(stream.identitiesGiven(), range.end - range.begin);
        EXPECT_TRUE(stream.next().empty()) << "a piece after the end";
      }
    }
  }
}

// A progress meter counts what has been given, run by run, never what workers have made ahead.
TEST(BatchStreamTest, ItCountsTheIdentitiesOfThePiecesGivenSoFar) {
  const StreamPlan plan = planOf(RecordFormat::csv, 0, 5'000, 5'000);
  for (const unsigned jobs : {1u, 4u}) {
    BatchStream stream(plan, jobs);
    const Taken taken = takeAll(stream);
    const std::uint64_t perRun = stream.identitiesPerRun();
    ASSERT_GT(perRun, 1u);
    ASSERT_LT(perRun, 5'000u);
    // The header, then one piece a run.
    ASSERT_EQ(taken.given.size(), 1 + (5'000 + perRun - 1) / perRun);
    EXPECT_EQ(taken.given.front(), 0u);
    for (std::size_t at = 1; at < taken.given.size(); ++at) {
      EXPECT_EQ(taken.given[at], std::min<std::uint64_t>(at * perRun, 5'000)) << "piece " << at;
    }
  }
}

TEST(BatchStreamTest, OneJobStartsNoThreadAndMoreStartAsManyAsThereAreRuns) {
  const StreamPlan many = planOf(RecordFormat::csv, 0, 100'000, 100'000);
  EXPECT_EQ(BatchStream(many, 1).workerCount(), 0u);
  EXPECT_EQ(BatchStream(many, 3).workerCount(), 3u);
  EXPECT_EQ(BatchStream(many, 8).workerCount(), 8u);
  // A batch of one run gains nothing from a thread, and one of two runs from a third.
  const StreamPlan few = planOf(RecordFormat::csv, 0, 10, 10);
  EXPECT_EQ(BatchStream(few, 8).workerCount(), 0u);
  const std::uint64_t perRun = BatchStream(many, 8).identitiesPerRun();
  BatchStream two(planOf(RecordFormat::csv, 0, 2 * perRun, 2 * perRun), 8);
  ASSERT_EQ(two.identitiesPerRun(), perRun);
  EXPECT_EQ(two.workerCount(), 2u);
  EXPECT_EQ(
      BatchStream(planOf(RecordFormat::csv, 0, 2 * perRun + 1, 2 * perRun + 1), 8).workerCount(),
      3u);
  // An empty batch has no run at all.
  EXPECT_EQ(BatchStream(planOf(RecordFormat::csv, 0, 0, 0), 8).workerCount(), 0u);
}

// A reader that never waits in next(): it asks to be told when the next piece is ready, as a
// server does that cannot block a thread, and takes each piece only then.
Taken takeWhenTold(BatchStream& stream) {
  Taken taken;
  std::mutex mutex;
  std::condition_variable changed;
  for (;;) {
    bool told = false;
    stream.whenReady([&] {
      const std::lock_guard lock(mutex);
      told = true;
      changed.notify_one();
    });
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return told; });
    }
    EXPECT_TRUE(stream.ready());
    const std::string_view piece = stream.next();
    if (piece.empty()) return taken;
    taken.bytes += piece;
  }
}

// Streams that share a pool, each taken on a thread of its own, give their own batches: the
// same bytes as alone, whatever the budget, none at all included.
TEST(BatchStreamTest, StreamsThatShareAPoolGiveTheSameBytes) {
  const TestDeadline deadline;
  for (const std::size_t budget : {std::size_t{0}, std::size_t{3}, Budget::unlimited}) {
    SCOPED_TRACE(testing::Message() << "budget " << budget);
    WorkerPool pool(3, budget);
    std::vector<StreamPlan> plans;
    for (const RecordFormat format :
         {RecordFormat::csv, RecordFormat::json, RecordFormat::sql, RecordFormat::text}) {
      plans.push_back(planOf(format, 0, 6'000, 6'000));
      plans.push_back(planOf(format, 17, 17, 6'000));
    }
    std::vector<std::string> expected;
    for (const StreamPlan& plan : plans) expected.push_back(expectedOf(plan));
    std::vector<std::string> got(plans.size());
    std::vector<std::thread> readers;
    for (std::size_t at = 0; at < plans.size(); ++at) {
      readers.emplace_back([&, at] {
        // Runs of 8 KiB, so that each stream has many.
        BatchStream stream(plans[at], pool, 8 * 1024);
        got[at] = at % 2 ? takeAll(stream).bytes : takeWhenTold(stream).bytes;
      });
    }
    for (std::thread& reader : readers) reader.join();
    for (std::size_t at = 0; at < plans.size(); ++at) {
      EXPECT_EQ(got[at].size(), expected[at].size()) << "stream " << at;
      EXPECT_TRUE(got[at] == expected[at]) << "stream " << at;
    }
    EXPECT_EQ(pool.budget().left(), budget) << "units of the budget were not given back";
  }
}

// Streams that stall with runs made ahead hold the budget, and a stream after them still goes
// on, a run at a time; once they end, the budget is whole again.
TEST(BatchStreamTest, StalledStreamsHoldTheBudgetAndGiveItBackAsTheyEnd) {
  const TestDeadline deadline;
  WorkerPool pool(2, 5);
  const StreamPlan plan = planOf(RecordFormat::csv, 0, 20'000, 20'000);
  {
    // Each of two slots a worker beyond the first takes a unit: 3, then the 2 left.
    auto first = std::make_unique<BatchStream>(plan, pool, 8 * 1024);
    auto second = std::make_unique<BatchStream>(plan, pool, 8 * 1024);
    ASSERT_FALSE(first->next().empty());
    ASSERT_FALSE(second->next().empty());
    EXPECT_EQ(pool.budget().left(), 0u);
    BatchStream third(plan, pool, 8 * 1024);
    EXPECT_TRUE(takeWhenTold(third).bytes == expectedOf(plan));
    EXPECT_EQ(pool.budget().left(), 0u);
    first.reset();
    EXPECT_EQ(pool.budget().left(), 3u);
    // Left mid-way, after a piece was taken and with the next one asked for.
    ASSERT_FALSE(second->next().empty());
    second->ready();
    second.reset();
  }
  EXPECT_EQ(pool.budget().left(), 5u);
}

// A stream left behind mid-way (its reader gone, its response cut off) stops its workers at
// once, however far the batch had yet to go.
TEST(BatchStreamTest, AStreamLeftMidwayStopsItsWorkers) {
  const TestDeadline deadline;
  for (const unsigned jobs : {2u, 8u}) {
    BatchStream stream(planOf(RecordFormat::json, 0, 1'000'000'000'000, 1'000'000'000'000), jobs);
    for (int piece = 0; piece < 20; ++piece) ASSERT_FALSE(stream.next().empty());
  }
  // With a pool that it shares, it ends without waiting for the runs the pool has yet to begin.
  WorkerPool pool(2);
  for (int stream = 0; stream < 50; ++stream) {
    BatchStream left(planOf(RecordFormat::json, 0, 1'000'000'000'000, 1'000'000'000'000), pool);
    ASSERT_FALSE(left.next().empty());
  }
}

// A batch of its schema alone is one piece, its CREATE TABLE, in its first part only, whatever
// the count or the jobs.
TEST(BatchStreamTest, ASchemaOnlyBatchIsItsCreateTableAlone) {
  for (const RecordFormat format : {RecordFormat::sql, RecordFormat::psql}) {
    StreamPlan plan = planOf(format, 0, 100'000, 100'000);
    plan.layout.schemaOnly = true;
    for (const unsigned jobs : {1u, 4u}) {
      BatchStream stream(plan, jobs);
      EXPECT_EQ(stream.workerCount(), 0u);
      EXPECT_EQ(takeAll(stream).bytes, writerFor(plan.layout)->schema());
    }
    plan.withStart = false;
    BatchStream later(plan, 1);
    EXPECT_EQ(takeAll(later).bytes, "");
  }
}

}  // namespace
}  // namespace vorlix
