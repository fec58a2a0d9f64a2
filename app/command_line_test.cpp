#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace vorlix {
namespace {

std::variant<Options, UsageError> parse(const std::vector<const char*>& args) {
  return parseCommandLine(args);
}

Options batch(std::uint64_t count) {
  Options options;
  options.action = Options::Action::batch;
  options.batch.layout.count = count;
  return options;
}

Options with(Options options, RecordFormat format) {
  options.batch.layout.format = format;
  return options;
}
Options with(Options options, FirstNameList sex) {
  options.batch.sex = sex;
  return options;
}
Options seeded(Options options, std::uint64_t seed) {
  options.batch.seed = seed;
  return options;
}
Options withFields(Options options, std::string_view list) {
  options.batch.layout.fields = std::get<FieldSelection>(parseFieldList(list));
  return options;
}
Options withoutHeader(Options options) {
  options.batch.layout.header = false;
  return options;
}
Options from(Options options, std::uint64_t first) {
  options.batch.first = first;
  return options;
}
Options sharded(Options options, std::uint64_t index, std::uint64_t count) {
  options.batch.shard = Shard{index, count};
  return options;
}
Options verbose(Options options) {
  options.verbose = true;
  return options;
}
Options intoTable(Options options, std::string table) {
  options.batch.layout.table = std::move(table);
  return options;
}
Options jobs(Options options, unsigned count) {
  options.jobs = count;
  return options;
}
Options serving(std::string host, std::uint16_t port) {
  Options options;
  options.action = Options::Action::serve;
  options.address = {std::move(host), port};
  return options;
}
Options action(Options::Action what) {
  Options options;
  options.action = what;
  return options;
}

struct Case {
  std::vector<const char*> args;
  std::variant<Options, UsageError> expected;
};

TEST(CommandLineTest, AcceptedCommandLines) {
  const Options interactive;
  const std::vector<Case> cases = {
      {{}, interactive},
      {{"-n5"}, batch(5)},
      {{"-n", "5"}, batch(5)},
      {{"--count=5"}, batch(5)},
      {{"--count", "5"}, batch(5)},
      {{"--cou=5"}, batch(5)},
      {{"-n", "007"}, batch(7)},
      {{"-n", "9223372036854775807"}, batch(9223372036854775807u)},
      {{"-n", "1", "-n", "3"}, batch(3)},
      {{"-mn2"}, with(batch(2), FirstNameList::male)},
      {{"--female", "-n", "2"}, with(batch(2), FirstNameList::female)},
      {{"--fe", "-n", "2"}, with(batch(2), FirstNameList::female)},
      {{"-n", "2", "-F", "csv"}, with(batch(2), RecordFormat::csv)},
      {{"-n", "2", "--format=json"}, with(batch(2), RecordFormat::json)},
      {{"-n", "2", "--fo", "text"}, with(batch(2), RecordFormat::text)},
      {{"-n", "2", "-F", "tsv"}, with(batch(2), RecordFormat::tsv)},
      {{"-n2", "-Fsql"}, with(batch(2), RecordFormat::sql)},
      {{"-n2", "-Fcsv", "--fields=zip,id"},
       withFields(with(batch(2), RecordFormat::csv), "zip,id")},
      {{"-n2", "-Fjson", "--fie", "email"},
       withFields(with(batch(2), RecordFormat::json), "email")},
      // The last --fields is the one that counts, as with every other option.
      {{"-n2", "-Fcsv", "--fields=zip", "--fields=id"},
       withFields(with(batch(2), RecordFormat::csv), "id")},
      {{"-n2", "-Ftsv", "--no-header"}, withoutHeader(with(batch(2), RecordFormat::tsv))},
      {{"-n2", "-Fsql", "--no"}, withoutHeader(with(batch(2), RecordFormat::sql))},
      {{"-n2", "-Fsql", "--table=people"}, intoTable(with(batch(2), RecordFormat::sql), "people")},
      {{"-n2", "-Fsql", "--ta", "_T1"}, intoTable(with(batch(2), RecordFormat::sql), "_T1")},
      {{"-s7", "--first=1001", "-n", "1000"}, from(seeded(batch(1000), 7), 1001)},
      {{"-s7", "--fir", "9223372036854775807", "-n1"},
       from(seeded(batch(1), 7), 9223372036854775807u)},
      {{"-s7", "-n", "9223372036854775807", "--first=1"},
       from(seeded(batch(9223372036854775807u), 7), 1)},
      {{"-s7", "-n100", "--shard=3/8"}, sharded(seeded(batch(100), 7), 3, 8)},
      {{"-s7", "-n100", "--sh", "8/8"}, sharded(seeded(batch(100), 7), 8, 8)},
      // More shards than identities: the last ones are empty, which a script need not avoid.
      {{"-s7", "-n3", "--shard=5/9"}, sharded(seeded(batch(3), 7), 5, 9)},
      {{"-n3", "-v"}, verbose(batch(3))},
      {{"-n3", "-j", "1"}, jobs(batch(3), 1)},
      {{"--serve"}, serving("127.0.0.1", 8080)},
      {{"--serve=9000"}, serving("127.0.0.1", 9000)},
      {{"--serve=[::1]:0", "-j2"}, jobs(serving("::1", 0), 2)},
      {{"--ser=0.0.0.0:80"}, serving("0.0.0.0", 80)},
      {{"--serve", "-q", "--max-count=50"},
       [] {
         Options options = serving("127.0.0.1", 8080);
         options.quiet = true;
         options.maxCount = 50;
         return options;
       }()},
      // Ids that follow on from an unseeded batch before it, of a seed drawn afresh.
      {{"-n3", "--first=11"}, from(batch(3), 11)},
      {{"-n2", "-Fpsql", "--table=people", "--no-header"},
       withoutHeader(intoTable(with(batch(2), RecordFormat::psql), "people"))},
      {{"-n2", "-F", "json-array"}, with(batch(2), RecordFormat::jsonArray)},
      // A schema alone is a batch of its own, without a count.
      {{"--schema-only", "-Fsql", "--fields=id,zip", "--table=people"},
       [] {
         Options options =
             intoTable(withFields(with(batch(0), RecordFormat::sql), "id,zip"), "people");
         options.batch.layout.schemaOnly = true;
         return options;
       }()},
      {{"-n3", "--jobs=8"}, jobs(batch(3), 8)},
      {{"-j256", "-n3"}, jobs(batch(3), 256)},
      {{"-n3", "--jo", "02"}, jobs(batch(3), 2)},
      {{"-n3", "--verbose", "-s1"}, verbose(seeded(batch(3), 1))},
      {{"--seed=0"}, seeded(interactive, 0)},
      {{"-s", "18446744073709551615", "-n1"}, seeded(batch(1), 18446744073709551615u)},
      {{
           "--",
       },
       interactive},
      {{"-n", "3", "--"}, batch(3)},
      {{"--help"}, action(Options::Action::help)},
      {{"--he"}, action(Options::Action::help)},
      {{"-h", "--bogus"}, action(Options::Action::help)},
      {{"-n", "3", "-V"}, action(Options::Action::version)},
      {{"--version", "stray"}, action(Options::Action::version)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const auto parsed = parse(c.args);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    EXPECT_EQ(std::get<Options>(parsed), std::get<Options>(c.expected));
  }
}

TEST(CommandLineTest, UsageErrorsSayWhatIsWrong) {
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{"--foo"}, "unrecognized option '--foo'"},
      {{"--foo=bar"}, "unrecognized option '--foo=bar'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-mx", "-n1"}, "invalid option -- 'x'"},
      {{"--count"}, "option '--count' requires an argument"},
      {{"--co"}, "option '--count' requires an argument"},
      {{"-n"}, "option requires an argument -- 'n'"},
      {{"-n1", "-F"}, "option requires an argument -- 'F'"},
      {{"--seed"}, "option '--seed' requires an argument"},
      {{"--f"},
       "option '--f' is ambiguous; possibilities: '--female' '--format' '--fields' '--first'"},
      // With a value, too: the abbreviation is still what is wrong.
      {{"--se=1"}, "option '--se' is ambiguous; possibilities: '--seed' '--serve'"},
      {{"--f=csv", "-n1"},
       "option '--f' is ambiguous; possibilities: '--female' '--format' '--fields' '--first'"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"--male=1", "-n1"}, "option '--male' doesn't allow an argument"},
      {{"-n", "0"}, "invalid count '0': it must be from 1 to 9223372036854775807"},
      {{"-n", "-5"}, "invalid count '-5': it must be from 1 to 9223372036854775807"},
      {{"-n", "9223372036854775808"},
       "invalid count '9223372036854775808': it must be from 1 to 9223372036854775807"},
      {{"-n", "99999999999999999999999"},
       "invalid count '99999999999999999999999': it must be from 1 to 9223372036854775807"},
      {{"-n", "five"}, "invalid count 'five': not a whole number"},
      {{"-n", ""}, "invalid count '': not a whole number"},
      {{"-n", "+5"}, "invalid count '+5': not a whole number"},
      {{"-n", " 5"}, "invalid count ' 5': not a whole number"},
      {{"-n", "5 "}, "invalid count '5 ': not a whole number"},
      {{"-n", "1e3"}, "invalid count '1e3': not a whole number"},
      {{"-n", "2.5"}, "invalid count '2.5': not a whole number"},
      {{"-n1", "-F", "xml"}, "invalid format 'xml': it must be " + formatNames("or")},
      {{"-n1", "-F", "CSV"}, "invalid format 'CSV': it must be " + formatNames("or")},
      {{"-s", "x"}, "invalid seed 'x': not a whole number"},
      {{"-s", "-1"}, "invalid seed '-1': it must be from 0 to 18446744073709551615"},
      {{"-s", "18446744073709551616"},
       "invalid seed '18446744073709551616': it must be from 0 to 18446744073709551615"},
      {{"foo"}, "extra operand 'foo'"},
      {{"-n", "2", "--", "-m"}, "extra operand '-m'"},
      {{"-"}, "extra operand '-'"},
      {{"-n1", "-m", "-f"}, "--male and --female cannot be used together"},
      {{"-m", "-f"}, "--male and --female cannot be used together"},
      {{"--male"}, "--male needs --count"},
      {{"-f", "-s", "3"}, "--female needs --count"},
      {{"--format=csv"}, "--format needs --count"},
      {{"--fields=id"}, "--fields needs --count"},
      {{"--no-header"}, "--no-header needs --count"},
      {{"--table=t"}, "--table needs --count"},
      {{"-n1", "--fields=id"},
       "--fields applies to " + formatNames(&FormatInfo::takesFields, "and") + ", not to text"},
      {{"-n1", "-Ftext", "--fields=id"},
       "--fields applies to " + formatNames(&FormatInfo::takesFields, "and") + ", not to text"},
      {{"-n1", "--no-header"},
       "--no-header applies to " + formatNames(&FormatInfo::hasHeader, "and") + ", not to text"},
      {{"-n1", "-Fjson", "--no-header"},
       "--no-header applies to " + formatNames(&FormatInfo::hasHeader, "and") + ", not to json"},
      {{"-n1", "-Fcsv", "--table=t"},
       "--table applies to " + formatNames(&FormatInfo::takesTable, "and") + ", not to csv"},
      {{"-n1", "-Fjson-array", "--no-header"},
       "--no-header applies to " + formatNames(&FormatInfo::hasHeader, "and") +
           ", not to json-array"},
      {{"-n1", "-Fcsv", "--fields="}, "invalid field list '': it names no field"},
      {{"-n1", "-Fcsv", "--fields=id,"}, "invalid field list 'id,': an empty field name"},
      {{"-n1", "-Fcsv", "--fields=id,id"}, "field 'id' is named twice"},
      {{"-n1", "-Fcsv", "--fields"}, "option '--fields' requires an argument"},
      {{"-n1", "-Fsql", "--no-header=1"}, "option '--no-header' doesn't allow an argument"},
      {{"-n4", "-s1", "--shard=0/4"}, "invalid shard '0/4': K must be from 1 to 4"},
      {{"-n4", "-s1", "--shard=5/4"}, "invalid shard '5/4': K must be from 1 to 4"},
      {{"-n4", "-s1", "--shard=1/0"}, "invalid shard '1/0': there must be at least 1 part"},
      {{"-n4", "-s1", "--shard=a/b"},
       "invalid shard 'a/b': it must be K/N, the K-th of N parts, K and N whole numbers from 1 "
       "to 9223372036854775807"},
      {{"-n4", "-s1", "--shard=2"},
       "invalid shard '2': it must be K/N, the K-th of N parts, K and N whole numbers from 1 "
       "to 9223372036854775807"},
      {{"-n4", "-s1", "--shard=1/2/3"},
       "invalid shard '1/2/3': it must be K/N, the K-th of N parts, K and N whole numbers from 1 "
       "to 9223372036854775807"},
      {{"-n4", "-s1", "--shard= 1/2"},
       "invalid shard ' 1/2': it must be K/N, the K-th of N parts, K and N whole numbers from 1 "
       "to 9223372036854775807"},
      {{"-n4", "-s1", "--first=0"},
       "invalid first identity '0': it must be from 1 to 9223372036854775807"},
      {{"-n4", "-s1", "--first=x"}, "invalid first identity 'x': not a whole number"},
      {{"-n4", "--shard=1/2"},
       "--shard needs --seed: without one, each run draws a seed of its own"},
      {{"-s1", "--first=2"}, "--first needs --count"},
      {{"-s1", "--shard=1/2"}, "--shard needs --count"},
      {{"-v"}, "--verbose needs --count"},
      {{"-j2"}, "--jobs needs --count or --serve"},
      {{"-q"}, "--quiet needs --serve"},
      {{"-n1", "--max-count=5"}, "--max-count needs --serve"},
      {{"--serve", "-n5"}, "--serve and --count cannot be used together: a request gives its own"},
      {{"--serve", "-s5"}, "--serve and --seed cannot be used together: a request gives its own"},
      {{"--serve", "-Fcsv"}, "--format needs --count"},
      {{"--serve=80000"}, "invalid address '80000': it must be from 0 to 65535"},
      {{"--serve=::1:80"},
       "invalid address '::1:80': an IPv6 address goes in brackets, as in [::1]:8080"},
      {{"--serve", "--max-count=0"},
       "invalid maximum count '0': it must be from 1 to 9223372036854775807"},
      {{"-n1", "--jobs=0"}, "invalid number of jobs '0': it must be from 1 to 256"},
      {{"-n1", "-j", "-2"}, "invalid number of jobs '-2': it must be from 1 to 256"},
      {{"-n1", "-j", "257"}, "invalid number of jobs '257': it must be from 1 to 256"},
      {{"-n1", "-j", "99999999999999999999"},
       "invalid number of jobs '99999999999999999999': it must be from 1 to 256"},
      {{"-n1", "-j", "four"}, "invalid number of jobs 'four': not a whole number"},
      {{"-n1", "-j", ""}, "invalid number of jobs '': not a whole number"},
      {{"-n1", "-j"}, "option requires an argument -- 'j'"},
      {{"--schema-only"},
       "--schema-only applies to " + formatNames(&FormatInfo::takesTable, "and") + ", not to text"},
      {{"--schema-only", "-Fsql", "-n5"},
       "--count does not go with --schema-only, which takes only --format, --fields, "
       "--table and --data"},
      {{"--schema-only", "-Fpsql", "--no-header"},
       "--no-header does not go with --schema-only, which takes only --format, --fields, "
       "--table and --data"},
      {{"--schema-only", "-Fsql", "-f"},
       "--female does not go with --schema-only, which takes only --format, --fields, "
       "--table and --data"},
      {{"-n2", "-s1", "--first=9223372036854775807"},
       "--first=9223372036854775807 and --count=2 go beyond identity 9223372036854775807"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const auto parsed = parse(args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, message);
  }
}

TEST(CommandLineTest, ParsingLeavesTheArgumentsAsTheyWereAndCanBeRepeated) {
  const std::vector<const char*> args = {"foo", "-n", "4", "-m"};
  const std::vector<const char*> before = args;
  for (int i = 0; i < 3; ++i) {
    const auto parsed = parse(args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, "extra operand 'foo'");
    EXPECT_EQ(args, before);
  }
  // A scan that stopped half-way through a cluster does not leak into the next parse.
  ASSERT_TRUE(std::holds_alternative<UsageError>(parse({"-mx"})));
  EXPECT_EQ(std::get<Options>(parse({"-fn2"})), with(batch(2), FirstNameList::female));
}

// A table name goes into the SQL as it stands, so anything but a plain identifier is refused
// before a byte is written.
TEST(CommandLineTest, OnlyAPlainIdentifierNamesTheTable) {
  const std::string rule =
      ": it must be letters, digits and '_', not starting with a digit, at most 63 bytes";
  const std::pair<std::string, std::string> cases[] = {
      {"x; DROP TABLE y", "'x; DROP TABLE y'"},
      {"", "''"},
      {"1st", "'1st'"},
      {"two words", "'two words'"},
      {"\"quoted\"", "'\"quoted\"'"},
      {"it's", "'it\\'s'"},
      {"t;", "'t;'"},
      {"t--", "'t--'"},
      {std::string(64, 't'), "'" + std::string(64, 't') + "'"},
  };
  for (const auto& [table, quoted] : cases) {
    SCOPED_TRACE(table);
    const std::string value = "--table=" + table;
    const auto parsed = parse({"-n1", "-Fsql", value.c_str()});
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, "invalid table name " + quoted + rule);
  }
  EXPECT_TRUE(std::holds_alternative<Options>(
      parse({"-n1", "-Fsql", ("--table=" + std::string(63, 't')).c_str()})));
}

// Whatever the command line holds reaches the message quoted, control bytes and all, so a
// message is one line and sends nothing to the terminal but text.
TEST(CommandLineTest, ControlBytesInAnyArgumentComeOutQuoted) {
  const std::string escape = "\x1b[31mRED\x1b]0;TITLE\a";
  const std::string quoted = "'\\033[31mRED\\033]0;TITLE\\a'";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-n", escape}, "invalid count " + quoted + ": not a whole number"},
      {{"-n", "1\n2"}, "invalid count '1\\n2': not a whole number"},
      {{"-s", escape}, "invalid seed " + quoted + ": not a whole number"},
      {{"-n1", "-F", escape}, "invalid format " + quoted + ": it must be " + formatNames("or")},
      {{"-n1", "-Fcsv", "--fields=" + escape},
       "unknown field " + quoted + "; the fields are: " + fieldNames()},
      {{"-n1", "-Fsql", "--table=" + escape},
       "invalid table name " + quoted +
           ": it must be letters, digits and '_', not starting with a digit, at most 63 bytes"},
      {{"--" + escape}, "unrecognized option '--\\033[31mRED\\033]0;TITLE\\a'"},
      {{"-\x1b"}, "invalid option -- '\\033'"},
      {{escape}, "extra operand " + quoted},
      {{"a\nb"}, "extra operand 'a\\nb'"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    const auto parsed = parse(argv);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, message);
    for (const char c : std::get<UsageError>(parsed).message) {
      EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << static_cast<int>(c);
    }
  }
}

// --help and the manual say which options need others: one option needs, several need.
TEST(CommandLineTest, NeedsAgreesWithHowManyOptionsNeed) {
  const struct {
    std::vector<std::string_view> names;
    std::string sentence;
  } cases[] = {
      {{"--shard"}, "--shard needs --seed"},
      {{"--first", "--shard"}, "--first and --shard need --seed"},
      {{"--data", "--first", "--shard"}, "--data, --first and --shard need --seed"},
  };
  for (const auto& c : cases) EXPECT_EQ(needsSentence(c.names, "--seed"), c.sentence);
}

TEST(CommandLineTest, VersionComesFromTheProject) {
  EXPECT_EQ(versionText(),
            "vorlix 3.0\n"
            "Copyright (C) 2026 Tamsin and Owen Quarle\n"
            "This is free software under the MIT licence; there is NO WARRANTY.\n");
}

TEST(CommandLineTest, HelpFitsInEightyColumnsAndNamesEveryOption) {
  const std::string help(helpText());
  std::size_t start = 0;
  while (start < help.size()) {
    const std::size_t end = help.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
    start = end + 1;
  }
  for (const char* option :
       {"-n, --count=N", "-m, --male", "-f, --female", "-F, --format=FORMAT", "--fields=LIST",
        "--no-header", "--table=NAME", "-s, --seed=N", "--first=K", "--shard=K/N", "-j, --jobs=N",
        "-v, --verbose", "-h, --help", "-V, --version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // Every format and every field, each on a line of its own with what it is.
  for (const FormatInfo& info : formats) {
    EXPECT_NE(help.find("\n  " + std::string(info.name) + " "), std::string::npos) << info.name;
  }
  for (const Field& field : fields) {
    EXPECT_NE(help.find("\n  " + std::string(field.name) + " "), std::string::npos) << field.name;
  }
}

}  // namespace
}  // namespace vorlix
