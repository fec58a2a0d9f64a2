/*
 * Runs query strings through readIdentitiesQuery and compares the request or the refusal that
 * comes back. Two helpers unpack the result, one for queries that should be read and one for those
 * that should be refused, so that a test states a query and what it expects. The refusals are
 * compared as whole messages, so a change of wording in the readers behind them, or a new field,
 * format or parameter, shows here. The JSON body that carries such a message is tested by itself
 * at the end.
 */
#include "server/identities_api.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlix {
namespace {

// The request that a query makes. A refusal is recorded as a failure with its message, and the
// defaults are returned so that the caller's other checks still run.
IdentitiesRequest accepted(std::string_view query, std::uint64_t maxCount = defaultMaxCount) {
  const Reading<IdentitiesRequest> read = readIdentitiesQuery(query, maxCount);
  if (const auto* refusal = std::get_if<Refusal>(&read)) {
    ADD_FAILURE() << query << ": " << refusal->message;
    return {};
  }
  return std::get<IdentitiesRequest>(read);
}

// The message that a query is refused with. A query that is read gives "(accepted)" instead, which
// matches no expected message and so shows in the failure, and which a test can also expect on
// purpose.
std::string refused(std::string_view query, std::uint64_t maxCount = defaultMaxCount) {
  const Reading<IdentitiesRequest> read = readIdentitiesQuery(query, maxCount);
  const auto* refusal = std::get_if<Refusal>(&read);
  return refusal ? refusal->message : "(accepted)";
}

// What a front end fetches with no parameters: one identity, as a JSON array.
TEST(IdentitiesApiTest, WithoutParametersOneIdentityAsAJsonArray) {
  const IdentitiesRequest request = accepted("");
  EXPECT_EQ(request.batch.layout.count, 1u);
  EXPECT_EQ(request.batch.layout.format, RecordFormat::jsonArray);
  EXPECT_FALSE(request.batch.seed);
  EXPECT_FALSE(request.batch.sex);
  EXPECT_FALSE(request.download);
}

// One query sets most of the options at once, to values other than the defaults, so that a
// parameter ignored or stored in the wrong place shows. Table and data set have queries of their
// own.
TEST(IdentitiesApiTest, EachParameterIsTheCommandLinesOption) {
  const IdentitiesRequest request = accepted(
      "count=250&seed=7&first=11&shard=2/3&fields=zip,id&format=csv&sex=female&header=no&"
      "download=yes");
  EXPECT_EQ(request.batch.layout.count, 250u);
  EXPECT_EQ(request.batch.seed, 7u);
  EXPECT_EQ(request.batch.first, 11u);
  EXPECT_EQ(request.batch.shard, (Shard{2, 3}));
  // The expected selection comes from the field list's own parser, so this checks that the text
  // reaches it unchanged, with the order zip, id as written.
  EXPECT_EQ(request.batch.layout.fields, std::get<FieldSelection>(parseFieldList("zip,id")));
  EXPECT_EQ(request.batch.layout.format, RecordFormat::csv);
  EXPECT_EQ(request.batch.sex, FirstNameList::female);
  EXPECT_FALSE(request.batch.layout.header);
  EXPECT_TRUE(request.download);
  // The format is given along with the table because a table applies to sql and psql, and the
  // default is a JSON array.
  EXPECT_EQ(accepted("format=sql&table=people").batch.layout.table, "people");
  EXPECT_EQ(accepted("sex=male").batch.sex, FirstNameList::male);
  EXPECT_EQ(accepted("data=us&format=csv&fields=id,county").batch.layout.dataSet, DataSet::us);
  EXPECT_TRUE(accepted("format=csv&header=yes").batch.layout.header);
  // A form's blank fields, sent empty, leave the defaults.
  const IdentitiesRequest blank = accepted("count=&fields=&seed=&format=csv");
  EXPECT_EQ(blank.batch.layout.count, 1u);
  EXPECT_FALSE(blank.batch.layout.fields);
  EXPECT_FALSE(blank.batch.seed);
}

// The command line's own messages for the same values, word for word, and the query's own
// names where options do not go together.
TEST(IdentitiesApiTest, ABadValueGetsTheCommandLinesMessage) {
  // Each row is a query and its whole message. Values are percent-decoded before they are read, so
  // "%3B%20" shows as "; " in the table name, and the zero byte of "%00" shows as \000. The upper
  // bound of a count is defaultMaxCount, as these queries pass no limit of their own. For
  // first=9223372036854775805 and count=5 the last identity would be 9223372036854775809, two past
  // the largest; a count of 3 would just fit.
  const std::pair<std::string, std::string> cases[] = {
      {"count=0", "invalid count '0': it must be from 1 to 1000000"},
      {"count=1000001", "invalid count '1000001': it must be from 1 to 1000000"},
      {"count=ten", "invalid count 'ten': not a whole number"},
      {"seed=-1", "invalid seed '-1': it must be from 0 to 18446744073709551615"},
      {"first=0", "invalid first identity '0': it must be from 1 to 9223372036854775807"},
      {"seed=1&shard=4/3", "invalid shard '4/3': K must be from 1 to 3"},
      {"fields=bogus",
       "unknown field 'bogus'; the fields are: id, first_name, last_name, sex, email, street, "
       "city, state, zip, phone, birth_date, card_number, county, latitude, longitude, uuid"},
      {"fields=zip,zip", "field 'zip' is named twice"},
      {"format=xml",
       "invalid format 'xml': it must be text, csv, tsv, json, json-array, sql or psql"},
      {"format=sql&table=x%3B%20DROP%20TABLE%20y",
       "invalid table name 'x; DROP TABLE y': it must be letters, digits and '_', not starting "
       "with a digit, at most 63 bytes"},
      {"format=sql&table=select",
       "invalid table name 'select': 'select' is a word that SQLite and PostgreSQL reserve"},
      {"fields=%00",
       "unknown field '\\000'; the fields are: id, first_name, last_name, sex, "
       "email, street, city, state, zip, phone, birth_date, card_number, county, latitude, "
       "longitude, uuid"},
      {"sex=other", "invalid sex 'other': it must be male or female"},
      {"header=off", "invalid header 'off': it must be yes or no"},
      {"download=1", "invalid download '1': it must be yes or no"},
      {"shard=1/2", "shard needs seed: without one, each run draws a seed of its own"},
      {"format=json&header=no", "header=no applies to csv, tsv, sql and psql, not to json"},
      {"format=text&fields=id",
       "fields applies to csv, tsv, json, json-array, sql and psql, not to text"},
      {"format=csv&table=t", "table applies to sql and psql, not to csv"},
      {"count=5&first=9223372036854775805",
       "first=9223372036854775805 and count=5 go beyond identity 9223372036854775807"},
      {"results=5",
       "unknown parameter 'results'; the parameters are: count, sex, format, fields, header, "
       "table, schema-only, seed, first, shard, data and download"},
      // An unknown name is refused whatever its value: a blank one is no reason to pass it.
      {"bogus=",
       "unknown parameter 'bogus'; the parameters are: count, sex, format, fields, header, "
       "table, schema-only, seed, first, shard, data and download"},
      {"format=csv&bogus",
       "unknown parameter 'bogus'; the parameters are: count, sex, format, fields, header, "
       "table, schema-only, seed, first, shard, data and download"},
      {"format=json&schema-only=yes", "schema-only=yes applies to sql and psql, not to json"},
      {"data=uk", "invalid data set 'uk': it must be classic or us"},
      {"format=csv&fields=id,county",
       "field 'county' needs data=us: the classic set has no such values"},
      {"count=1&count=2", "parameter 'count' is given twice"},
      {"count=%zz",
       "invalid query parameter 'count=%zz': a '%' must be followed by two hex digits"},
  };
  for (const auto& [query, message] : cases) EXPECT_EQ(refused(query), message) << query;
  // The limit is the one passed in, not the default, and it is inclusive: 5000 is read, 5001 is
  // refused, and the message names the limit in force.
  EXPECT_EQ(refused("count=5000", 5000), "(accepted)");
  EXPECT_EQ(refused("count=5001", 5000), "invalid count '5001': it must be from 1 to 5000");
}

// The message is JSON's: the quotes and backslashes of a quoted value escaped once more.
TEST(IdentitiesApiTest, AnErrorIsAJsonObjectWithItsMessage) {
  // The message holds one backslash, which becomes two; the single quotes stay as they are, since
  // JSON gives them no meaning.
  EXPECT_EQ(errorBody("unknown field 'it\\'s'"), "{\"error\": \"unknown field 'it\\\\'s'\"}\n");
  // Each double quote gains a backslash and the newline becomes the two characters \n, so the six
  // characters of the message take nine. The newline after the brace is the body's own.
  EXPECT_EQ(errorBody("a \"b\"\n"), "{\"error\": \"a \\\"b\\\"\\n\"}\n");
}

}  // namespace
}  // namespace vorlix
