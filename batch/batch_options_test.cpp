#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vorlix {
namespace {

const BatchOption& named(std::string_view name) {
  const BatchOption* option = batchOptionNamed(name);
  EXPECT_NE(option, nullptr) << name;
  return *option;
}

// As a query names options: "header=no", "shard".
std::string queryName(const BatchOption& option, std::string_view value) {
  std::string name(option.name);
  if (!value.empty()) name.append("=").append(value);
  return name;
}

BatchOptionsReader readerOf(const std::vector<std::pair<std::string_view, std::string_view>>& taken,
                            BatchLimits limits = {}) {
  BatchOptions defaults;
  defaults.layout.count = 10;
  BatchOptionsReader reader(defaults, limits);
  for (const auto& [name, value] : taken) {
    const auto problem = reader.take(named(name), value);
    EXPECT_EQ(problem, std::nullopt) << name << "=" << value;
  }
  return reader;
}

// The options together: the same rules and words for every front end, each option named as the
// front end names it. The formats an option applies to are listed as formats_test holds them.
TEST(BatchOptionsTest, OptionsThatDoNotGoTogetherAreNamedAsTheFrontEndNamesThem) {
  const std::vector<std::pair<std::vector<std::pair<std::string_view, std::string_view>>,
                              std::optional<std::string>>>
      cases = {
          {{{"format", "json"}, {"header", "no"}},
           "header=no applies to " + formatNames(&FormatInfo::hasHeader, "and") + ", not to json"},
          // The default asked for again is no use of the option: it goes with every format.
          {{{"format", "json"}, {"header", "yes"}}, std::nullopt},
          {{{"format", "text"}, {"fields", "id"}},
           "fields applies to " + formatNames(&FormatInfo::takesFields, "and") + ", not to text"},
          {{{"format", "csv"}, {"table", "people"}},
           "table applies to " + formatNames(&FormatInfo::takesTable, "and") + ", not to csv"},
          {{{"format", "csv"}, {"schema-only", "yes"}},
           "schema-only=yes applies to sql and psql, not to csv"},
          {{{"format", "csv"}, {"schema-only", "no"}}, std::nullopt},
          {{{"format", "psql"}, {"schema-only", "yes"}, {"fields", "id"}, {"table", "t"}},
           std::nullopt},
          // A schema has no rows to count, seed or shard.
          {{{"format", "sql"}, {"schema-only", "yes"}, {"count", "5"}},
           "count does not go with schema-only=yes, which takes only format, fields, table and "
           "data"},
          {{{"format", "sql"}, {"schema-only", "yes"}, {"header", "no"}},
           "header=no does not go with schema-only=yes, which takes only format, fields, table "
           "and data"},
          {{{"shard", "2/3"}}, "shard needs seed: without one, each run draws a seed of its own"},
          {{{"shard", "2/3"}, {"seed", "1"}}, std::nullopt},
          // A batch that starts further along needs no seed: it draws one like any other.
          {{{"first", "11"}}, std::nullopt},
          {{{"first", "9223372036854775800"}},
           "first=9223372036854775800 and count=10 go beyond identity 9223372036854775807"},
          {{{"first", "9223372036854775798"}}, std::nullopt},
      };
  for (const auto& [taken, problem] : cases) {
    SCOPED_TRACE(testing::PrintToString(taken));
    EXPECT_EQ(readerOf(taken).problem(queryName), problem);
  }
}

// Each option's value goes where the option says, and a second value replaces the first.
TEST(BatchOptionsTest, EachOptionReadsItsValueIntoTheBatch) {
  const BatchOptions options = readerOf({{"count", "5"},
                                         {"count", "7"},
                                         {"sex", "female"},
                                         {"format", "sql"},
                                         {"fields", "zip,id"},
                                         {"header", "no"},
                                         {"table", "people"},
                                         {"seed", "42"},
                                         {"first", "3"},
                                         {"shard", "2/4"}})
                                   .options();
  EXPECT_EQ(options.layout.count, 7u);
  EXPECT_EQ(options.sex, FirstNameList::female);
  EXPECT_EQ(options.layout.format, RecordFormat::sql);
  EXPECT_EQ(options.layout.fields, std::get<FieldSelection>(parseFieldList("zip,id")));
  EXPECT_FALSE(options.layout.header);
  EXPECT_EQ(options.layout.table, "people");
  EXPECT_EQ(options.seed, 42u);
  EXPECT_EQ(options.first, 3u);
  EXPECT_EQ(options.shard, (Shard{2, 4}));
  EXPECT_TRUE(readerOf({{"schema-only", "yes"}}).options().layout.schemaOnly);
}

// A front end's own limit on the count is told in the reader's words.
TEST(BatchOptionsTest, TheFrontEndsLimitBoundsTheCount) {
  BatchOptionsReader reader({}, BatchLimits{.maxCount = 5000});
  EXPECT_EQ(reader.take(named("count"), "5000"), std::nullopt);
  EXPECT_EQ(reader.take(named("count"), "5001"), "invalid count '5001': it must be from 1 to 5000");
  EXPECT_EQ(reader.take(named("sex"), "other"), "invalid sex 'other': it must be male or female");
  EXPECT_FALSE(reader.given(named("sex")));
  EXPECT_TRUE(reader.given(named("count")));
}

// What every front end makes of the table holds for each row: a name and spellings of its own,
// a reader that takes every word it offers, and a neutral value among them.
TEST(BatchOptionsTest, EveryRowIsWhollyAndOnlyItself) {
  std::set<std::string_view> names;
  std::set<std::string_view> spellings;
  std::set<char> letters;
  for (const BatchOption& option : batchOptions()) {
    SCOPED_TRACE(option.name);
    EXPECT_TRUE(names.insert(option.name).second);
    EXPECT_EQ(batchOptionNamed(option.name), &option);
    ASSERT_NE(option.read, nullptr);
    ASSERT_FALSE(option.spellings.empty());
    for (const CommandLineSpelling& spelling : option.spellings) {
      EXPECT_TRUE(spellings.insert(spelling.name).second) << spelling.name;
      if (spelling.letter != 0) {
        EXPECT_TRUE(letters.insert(spelling.letter).second);
      }
      EXPECT_NE(spelling.help, nullptr);
      EXPECT_NE(spelling.manual, nullptr);
      // A spelling without a value needs a word of the option's to stand for; one with a
      // value, a name for it in --help.
      if (spelling.fixedValue.empty()) {
        EXPECT_FALSE(option.valueName.empty());
      } else {
        ASSERT_NE(option.choices, nullptr);
        const auto choices = option.choices();
        EXPECT_NE(std::find(choices.begin(), choices.end(), spelling.fixedValue), choices.end());
      }
    }
    if (option.choices != nullptr) {
      for (const std::string_view choice : option.choices()) {
        BatchOptions options;
        EXPECT_EQ(option.read(options, choice, BatchLimits{}), std::nullopt) << choice;
      }
    }
    if (!option.neutralValue.empty()) {
      ASSERT_NE(option.choices, nullptr);
      const auto choices = option.choices();
      EXPECT_NE(std::find(choices.begin(), choices.end(), option.neutralValue), choices.end());
    }
    if (!option.needs.empty()) {
      EXPECT_NE(batchOptionNamed(option.needs), nullptr);
      EXPECT_FALSE(option.needsBecause.empty());
    }
  }
  EXPECT_EQ(batchOptionNamed("download"), nullptr);
}

}  // namespace
}  // namespace vorlix
