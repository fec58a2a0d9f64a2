#include "batch/json_writer.h"

#include <gtest/gtest.h>

#include "batch/test_writers.h"

namespace vorlix {
namespace {

using test_writers::layoutOf;
using test_writers::recordOf;
using test_writers::sampleRecord;

// The fields chosen, in their order, as the keys of an object; the id a bare number, and a
// number first or last opens or closes the object without quotes.
TEST(JsonWriterTest, ChosenFieldsAreTheKeysInTheirOrderWithIdAsANumber) {
  EXPECT_EQ(recordOf(layoutOf(RecordFormat::json, "zip,id,email,birth_date"), sampleRecord),
            "{\"zip\":\"59807\",\"id\":7,\"email\":\"samuel.walker.7@example.com\","
            "\"birth_date\":\"1967-03-07\"}\n");
  EXPECT_EQ(recordOf(layoutOf(RecordFormat::json, "id"), sampleRecord), "{\"id\":7}\n");
}

// Whichever part of a batch a writer writes, an array's objects are separated alike: the
// parts put together are one array.
TEST(JsonWriterTest, AnArraysObjectsHaveACommaBeforeEachButTheBatchsFirst) {
  const auto writer = makeJsonArrayWriter(layoutOf(RecordFormat::jsonArray, "id", 3), fields);
  EXPECT_EQ(recordOf(*writer, sampleRecord, 0), "{\"id\":7}");
  EXPECT_EQ(recordOf(*writer, sampleRecord, 1), ",\n{\"id\":7}");
  EXPECT_EQ(recordOf(*writer, sampleRecord, 2), ",\n{\"id\":7}");
  EXPECT_EQ(writer->start(), "[\n");
  EXPECT_EQ(writer->end(), "\n]\n");
}

}  // namespace
}  // namespace vorlix
