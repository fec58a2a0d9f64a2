#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/quoting.h"
#include "batch/batch_stream.h"
#include "batch/option_readers.h"
#include "server/listen_address.h"

namespace vorlix {
namespace {

// Takes a reading into `to`, or gives its message.
template <typename T, typename Into>
std::optional<std::string> take(Reading<T> reading, Into& to) {
  if (auto* refusal = std::get_if<Refusal>(&reading)) return refusal->message;
  to = std::move(std::get<T>(reading));
  return std::nullopt;
}

// What a batch writes without --fields: "all but id and email".
std::string defaultFieldsText() {
  std::vector<std::string_view> left;
  for (const Field& field : fields) {
    if (!field.byDefault) left.push_back(field.name);
  }
  return left.empty() ? "all" : "all but " + listOf(left, "and");
}

// The names of the formats for which `has` holds, each in bold, as a list in words in the
// markup of the manual page.
template <typename Has>
std::string boldFormatNames(Has has, std::string_view conjunction) {
  std::vector<std::string> names;
  for (const FormatInfo& info : formats) {
    if (has(info)) names.push_back("**" + std::string(info.name) + "**");
  }
  const std::vector<std::string_view> views(names.begin(), names.end());
  return listOf(views, conjunction);
}
std::string boldFormatNames(bool FormatInfo::*has, std::string_view conjunction) {
  return boldFormatNames([has](const FormatInfo& info) { return info.*has; }, conjunction);
}

// The manual's last sentence about an option that only some formats take.
std::string appliesTo(bool FormatInfo::*has) {
  return "It applies to " + boldFormatNames(has, "and") +
         "; with any other format it is a usage error.";
}

// The table of options. A long option without a short one is reported by getopt_long by a
// value above every character.
const std::array<OptionSpec, 17> optionTable{{
    {"count", 'n', OptionSpec::Argument::required, "N", OptionSpec::needsNothing,
     [] { return "write N identities (1 to " + std::to_string(largestCount) + ") and exit"; },
     [] {
       return "Write _count_ identities and exit.\n"
              "_count_ is a whole number from 1 to " +
              std::to_string(largestCount) + " (2^63-1).";
     },
     [](Options& o, std::string_view value) {
       o.action = Options::Action::batch;
       return take(readCount(value), o.batch.layout.count);
     }},
    {"male", 'm', OptionSpec::Argument::none, "", OptionSpec::needsCount,
     [] { return std::string("first names from the male list only"); },
     [] { return std::string("Take first names from the male list only."); },
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o.batch.sex = FirstNameList::male;
       return std::nullopt;
     }},
    {"female", 'f', OptionSpec::Argument::none, "", OptionSpec::needsCount,
     [] {
       return std::string(
           "first names from the female list only; without either, each identity's sex is "
           "drawn, evenly");
     },
     [] {
       return std::string(
           "Take first names from the female list only.\n"
           "Without **--male** or **--female**, the sex of each identity is drawn at random, "
           "male and female equally often.");
     },
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o.batch.sex = FirstNameList::female;
       return std::nullopt;
     }},
    {"format", 'F', OptionSpec::Argument::required, "FORMAT", OptionSpec::needsCount,
     [] { return formatNames("or") + "; text by default"; },
     [] {
       return "Write the identities in _format_: " +
              boldFormatNames([](const FormatInfo&) { return true; }, "or") +
              ", **text** unless this option says otherwise; see **FORMATS**.";
     },
     [](Options& o, std::string_view value) {
       return take(readFormat(value), o.batch.layout.format);
     }},
    {"fields", 0, OptionSpec::Argument::required, "LIST", OptionSpec::needsCount,
     [] {
       return "the fields to write (see FIELDS), comma-separated, in that order; for " +
              formatNames(&FormatInfo::takesFields, "and");
     },
     [] {
       return "Write the fields that _list_ names, comma-separated and in that order, as in "
              "**--fields=id,first_name,last_name,email**; no field may be named twice.\n"
              "The names are those of **FIELDS**, which also tells the fields that a batch "
              "writes without this option.\n" +
              appliesTo(&FormatInfo::takesFields);
     },
     [](Options& o, std::string_view value) {
       return take(readFields(value), o.batch.layout.fields);
     }},
    {"no-header", 0, OptionSpec::Argument::none, "", OptionSpec::needsCount,
     [] { return std::string("no header line, or for sql and psql no CREATE TABLE"); },
     [] {
       return "Leave out the header line of " +
              boldFormatNames(
                  [](const FormatInfo& info) { return info.hasHeader && !info.takesTable; },
                  "and") +
              ", or the **CREATE TABLE** of " + boldFormatNames(&FormatInfo::takesTable, "and") +
              ", whose rows then go into a table that is there already.\n" +
              appliesTo(&FormatInfo::hasHeader);
     },
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o.batch.layout.header = false;
       return std::nullopt;
     }},
    {"table", 0, OptionSpec::Argument::required, "NAME", OptionSpec::needsCount,
     [] {
       return "the table that " + formatNames(&FormatInfo::takesTable, "and") + " fill, " +
              std::string(defaultTable) + " by default: " + tableRule() +
              ", and no word that SQLite or PostgreSQL reserves";
     },
     [] {
       return "Name the table that the batch creates and fills: **" + std::string(defaultTable) +
              "** unless this option says otherwise.\n"
              "_name_ is made of letters, digits and **_**, does not start with a digit and has "
              "at most " +
              std::to_string(maxIdentifierBytes) +
              " bytes, so that neither SQLite nor PostgreSQL needs it quoted; PostgreSQL folds "
              "it to lower case, as it does every name not in quotes.\n"
              "It is no word that SQLite or PostgreSQL reserves, such as **select** or **user**, "
              "in any case, and does not begin with **sqlite_** or **pg_**, which SQLite and "
              "PostgreSQL keep for their own tables.\n" +
              appliesTo(&FormatInfo::takesTable);
     },
     [](Options& o, std::string_view value) {
       return take(readTable(value), o.batch.layout.table);
     }},
    {"seed", 's', OptionSpec::Argument::required, "N", OptionSpec::needsNothing,
     [] {
       return "make the identities from N (0 to " + std::to_string(largestSeed) +
              "): the same seed and options give the same output; in the menu too, where "
              "record k is identity k as --male or --female gives it, by the record's own "
              "choice";
     },
     [] {
       return "Make the identities from _seed_, a whole number from 0 to " +
              std::to_string(largestSeed) +
              " (2^64-1).\n"
              "Identity _k_ of a seed is made from the seed and _k_ alone, so the output depends "
              "only on the seed, the options and the version of **vorlix**, byte for byte, on "
              "every machine: the clock is not read.\n"
              "It works in the interactive program too, whose _k_-th record is then identity "
              "_k_ of the seed as **--male** or **--female** makes it, by that record's own "
              "choice: choice 1 makes it as **--male** does, choice 2 as **--female**. The same "
              "seed and the same keys give the same screens.\n"
              "Without it a batch draws its seed from the operating system's entropy and is "
              "then made as a seeded one, so that no two runs repeat each other; **--verbose** "
              "tells which seed it drew.\n"
              "The interactive program without a seed reseeds from the time of day for every "
              "record.";
     },
     [](Options& o, std::string_view value) {
       std::uint64_t seed = 0;
       auto problem = take(readSeed(value), seed);
       if (!problem) o.batch.seed = seed;
       return problem;
     }},
    {"first", 0, OptionSpec::Argument::required, "K", OptionSpec::needsCount,
     [] {
       return std::string(
           "start at identity K of the seed (1 by default), its id K; without --seed, of a seed "
           "drawn afresh");
     },
     [] {
       return "Start the batch at identity _k_ of the seed (1 unless this option says "
              "otherwise), so that its **id** counts from _k_: **-s 7 --first 1001 -n 1000** "
              "writes identities 1001 to 2000 of **-s 7 -n 2000**.\n"
              "The last identity, _k_ + _count_ - 1, may be at most " +
              std::to_string(largestCount) +
              ".\n"
              "Without **--seed** the batch is of a seed drawn afresh, and only its ids follow "
              "on: a batch with **--no-header** and **--first** adds rows to the table of an "
              "earlier one with ids of their own.";
     },
     [](Options& o, std::string_view value) { return take(readFirst(value), o.batch.first); }},
    {"shard", 0, OptionSpec::Argument::required, "K/N",
     OptionSpec::needsCount | OptionSpec::needsSeed,
     [] {
       return std::string(
           "write only the K-th of N near-equal parts of the batch, the header in the first "
           "and the end in the last: the N parts put together in order are the whole batch");
     },
     [] {
       return std::string(
           "Write only the _k_-th of _n_ near-equal parts of the batch, the first _count_ mod "
           "_n_ of them one identity longer than the rest (with more parts than identities, "
           "the last parts are empty).\n"
           "Only the first part has the header, and only the last the end of the batch, such "
           "as the **COMMIT** of **sql**, so that the _n_ parts put together in order are the "
           "whole batch, byte for byte: many processes or machines can each make their own "
           "part, with no overlap and nothing to agree on but the options.\n"
           "A part in the middle of a batch with an end is a piece of that one batch, not a "
           "batch of its own; to load parts on their own, write **csv** or **tsv** with "
           "**--no-header**, or **json**.\n"
           "It needs **--seed**: without one, each run would draw a seed of its own.");
     },
     [](Options& o, std::string_view value) { return take(readShard(value), o.batch.shard); }},
    {"serve", 0, OptionSpec::Argument::optional, "[HOST:]PORT", OptionSpec::needsNothing,
     [] {
       return std::string(
           "serve identities over HTTP at /api/identities, and a page at /, on "
           "127.0.0.1:8080 unless told otherwise ([::1]:8080 for IPv6), until SIGINT or "
           "SIGTERM; no authentication: not for the internet on its own");
     },
     [] {
       return std::string(
           "Serve identities over HTTP instead of writing them: **GET /api/identities** "
           "takes the batch options as query parameters of the same names and rules (**count**, "
           "**seed**, **first**, **shard**, **fields**, **format**, **table**, **sex=male** or "
           "**female**, **header=no**, and **download=yes** for a file to save), and answers with "
           "what a batch of those options writes, byte for byte; without parameters, one "
           "identity as a JSON array. A request without a seed draws one and tells it in the "
           "response's **Vorlix-Seed** header. A page at **/** shows a record and downloads "
           "batches.\n"
           "It listens on _host_:_port_, **127.0.0.1:8080** unless told otherwise; an IPv6 "
           "address goes in brackets, as in **[::1]:8080**, and port 0 is one that the system "
           "picks. It writes one line on standard error with the address it listens on, then "
           "a line in the Common Log Format for each request. SIGINT and SIGTERM stop it taking "
           "connections, let the responses under way finish within five seconds, and end it "
           "with status 0.\n"
           "It has no authentication and is not meant to face the internet on its own: put it "
           "behind a reverse proxy to serve other hosts.");
     },
     [](Options& o, std::string_view value) {
       o.action = Options::Action::serve;
       return take(readListenAddress(value), o.address);
     }},
    {"max-count", 0, OptionSpec::Argument::required, "N", OptionSpec::needsServe,
     [] {
       return "the most identities a request may ask for, " + std::to_string(defaultMaxCount) +
              " by default";
     },
     [] {
       return "The most identities that one request may ask for, " +
              std::to_string(defaultMaxCount) +
              " unless this option says otherwise; a request for more is refused with status "
              "400.";
     },
     [](Options& o, std::string_view value) {
       return take(readWholeNumber("maximum count", value, 1, largestCount), o.maxCount);
     }},
    {"quiet", 'q', OptionSpec::Argument::none, "", OptionSpec::needsServe,
     [] { return std::string("no line on standard error for each request"); },
     [] {
       return std::string(
           "Write no line on standard error for each request; the line that tells where the "
           "server listens is still written.");
     },
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o.quiet = true;
       return std::nullopt;
     }},
    {"jobs", 'j', OptionSpec::Argument::required, "N",
     OptionSpec::needsCount | OptionSpec::needsServe,
     [] {
       return "make the identities, or serve, with N threads (1 to " + std::to_string(maxJobs) +
              "); by default one for each processor it may run on, at most " +
              std::to_string(maxDefaultJobs) + "; a batch is the same for any N";
     },
     [] {
       return "Make the identities with _jobs_ threads, from 1 to " + std::to_string(maxJobs) +
              ", or with **--serve** serve with as many; the output is the same for any "
              "number.\n"
              "Without this option there is one for each processor that the process may run "
              "on (as **taskset** sets them), at most " +
              std::to_string(maxDefaultJobs) +
              ": with that many workers a batch into a pipe already runs at the speed of the "
              "pipe, and each worker holds two runs of " +
              std::to_string(BatchStream::runBytes / 1024) +
              " KiB of memory.\n"
              "**--jobs=1** starts no thread: the identities are made as they are written.";
     },
     [](Options& o, std::string_view value) {
       std::uint64_t jobs = 0;
       auto problem = take(readWholeNumber("number of jobs", value, 1, maxJobs), jobs);
       if (!problem) o.jobs = static_cast<unsigned>(jobs);
       return problem;
     }},
    {"verbose", 'v', OptionSpec::Argument::none, "", OptionSpec::needsCount,
     [] { return std::string("tell the seed on standard error as the batch starts"); },
     [] {
       return std::string(
           "Write \"**vorlix: seed** _seed_\" on standard error as the batch starts, so that a "
           "batch without **--seed** can be made again.");
     },
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o.verbose = true;
       return std::nullopt;
     }},
    {"help", 'h', OptionSpec::Argument::none, "", OptionSpec::needsNothing,
     [] { return std::string("show this help and exit"); },
     [] { return std::string("Write a short usage text on standard output and exit."); },
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o = Options{};
       o.action = Options::Action::help;
       return std::nullopt;
     }},
    {"version", 'V', OptionSpec::Argument::none, "", OptionSpec::needsNothing,
     [] { return std::string("show the version and exit"); },
     [] { return std::string("Write the version and the copyright on standard output and exit."); },
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o = Options{};
       o.action = Options::Action::version;
       return std::nullopt;
     }},
}};

std::span<const OptionSpec> everyOption() { return optionTable; }

// The value getopt_long reports an option by: its short name, or above every character.
int valueOf(std::size_t index) {
  const OptionSpec& entry = everyOption()[index];
  return entry.letter != 0 ? entry.letter : 256 + static_cast<int>(index);
}

// The option getopt_long reported by `value`, as its place in the table.
std::optional<std::size_t> indexOf(int value) {
  for (std::size_t index = 0; index < everyOption().size(); ++index) {
    if (valueOf(index) == value) return index;
  }
  return std::nullopt;
}

std::size_t indexNamed(std::string_view name) {
  for (std::size_t index = 0; index < everyOption().size(); ++index) {
    if (everyOption()[index].name == name) return index;
  }
  return everyOption().size();
}

std::string dashed(std::string_view name) { return "--" + std::string(name); }

// The long options as getopt_long takes them, and the short ones: a leading ':' makes a
// missing argument come back as ':' rather than '?'.
struct GetoptTables {
  std::vector<option> longOptions;
  std::string shortOptions = ":";
};

GetoptTables getoptTables() {
  GetoptTables tables;
  for (std::size_t index = 0; index < everyOption().size(); ++index) {
    const OptionSpec& entry = everyOption()[index];
    const int argument = entry.argument == OptionSpec::Argument::required   ? required_argument
                         : entry.argument == OptionSpec::Argument::optional ? optional_argument
                                                                            : no_argument;
    tables.longOptions.push_back({entry.name.data(), argument, nullptr, valueOf(index)});
    if (entry.letter != 0) {
      tables.shortOptions += entry.letter;
      if (argument == required_argument) tables.shortOptions += ':';
      if (argument == optional_argument) tables.shortOptions += "::";
    }
  }
  tables.longOptions.push_back({nullptr, 0, nullptr, 0});
  return tables;
}

// A long option that getopt_long found no single match for: unknown, or an abbreviation of
// more than one.
std::string unmatchedLongOption(std::string_view element) {
  const std::string_view name = element.substr(2, element.find('=') - 2);
  std::string possibilities;
  int matches = 0;
  for (const OptionSpec& entry : everyOption()) {
    if (entry.name.starts_with(name)) {
      possibilities += " '" + dashed(entry.name) + "'";
      ++matches;
    }
  }
  if (!name.empty() && matches > 1) {
    return "option " + quote(dashed(name)) + " is ambiguous; possibilities:" + possibilities;
  }
  return "unrecognized option " + quote(element);
}

// The names of the options that need what `needs` says, dashed, as a list in words.
std::string namesNeeding(unsigned needs) {
  std::vector<std::string> names;
  for (const OptionSpec& entry : everyOption()) {
    if ((entry.needs & needs) != 0) names.push_back(dashed(entry.name));
  }
  std::vector<std::string_view> views(names.begin(), names.end());
  return listOf(views, "and");
}

// The names of the options that need what `needs` says of count and serve, and nothing else of
// the two.
std::string namesNeedingOnly(unsigned needs) {
  std::vector<std::string> names;
  for (const OptionSpec& entry : everyOption()) {
    if ((entry.needs & (OptionSpec::needsCount | OptionSpec::needsServe)) == needs) {
      names.push_back(dashed(entry.name));
    }
  }
  std::vector<std::string_view> views(names.begin(), names.end());
  return listOf(views, "and");
}

}  // namespace

std::span<const OptionSpec> commandLineOptions() { return everyOption(); }

std::variant<Options, UsageError> parseCommandLine(std::span<const char* const> args) {
  // getopt_long reorders the elements it is given; it works on a copy, with the program's name
  // in front as it expects.
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  static constexpr char programName[] = "vorlix";
  argv.push_back(const_cast<char*>(programName));
  for (const char* arg : args) argv.push_back(const_cast<char*>(arg));
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);

  const GetoptTables tables = getoptTables();
  Options options;
  std::vector<bool> given(everyOption().size(), false);
  optind = 0;  // glibc: start afresh, forgetting any earlier scan
  opterr = 0;  // the messages are this function's own
  for (;;) {
    const int c = getopt_long(argc, argv.data(), tables.shortOptions.c_str(),
                              tables.longOptions.data(), nullptr);
    if (c == -1) break;
    const std::string_view element = argv[static_cast<std::size_t>(optind - 1)];
    const bool longForm = element.starts_with("--");
    const std::optional<std::size_t> index = indexOf(c == ':' || c == '?' ? optopt : c);
    if (c == ':') {
      if (longForm)
        return UsageError{"option '" + dashed(everyOption()[*index].name) +
                          "' requires an argument"};
      return UsageError{"option requires an argument -- " +
                        quote(std::string(1, static_cast<char>(optopt)))};
    }
    if (c == '?') {
      if (optopt == 0) return UsageError{unmatchedLongOption(element)};
      if (longForm && index) {
        return UsageError{"option '" + dashed(everyOption()[*index].name) +
                          "' doesn't allow an argument"};
      }
      return UsageError{"invalid option -- " + quote(std::string(1, static_cast<char>(optopt)))};
    }
    const OptionSpec& entry = everyOption()[*index];
    if (const auto problem = entry.take(options, optarg ? std::string_view(optarg) : "")) {
      return UsageError{*problem};
    }
    given[*index] = true;
    // --help and --version win as soon as they are met.
    if (options.action == Options::Action::help || options.action == Options::Action::version) {
      return options;
    }
  }
  if (optind < argc) {
    return UsageError{"extra operand " + quote(argv[static_cast<std::size_t>(optind)])};
  }
  const auto wasGiven = [&](std::string_view name) { return given[indexNamed(name)]; };
  if (wasGiven("male") && wasGiven("female")) {
    return UsageError{"--male and --female cannot be used together"};
  }
  if (wasGiven("serve")) {
    for (const std::string_view other : {"count", "seed"}) {
      if (wasGiven(other)) {
        return UsageError{"--serve and " + dashed(other) +
                          " cannot be used together: a request gives its own"};
      }
    }
  }
  const bool batch = options.action == Options::Action::batch;
  const bool serving = options.action == Options::Action::serve;
  for (std::size_t index = 0; index < everyOption().size(); ++index) {
    const unsigned needs =
        everyOption()[index].needs & (OptionSpec::needsCount | OptionSpec::needsServe);
    if (!given[index] || needs == OptionSpec::needsNothing) continue;
    const bool met = ((needs & OptionSpec::needsCount) != 0 && batch) ||
                     ((needs & OptionSpec::needsServe) != 0 && serving);
    if (met) continue;
    return UsageError{dashed(everyOption()[index].name) + " needs " +
                      (needs == OptionSpec::needsCount   ? "--count"
                       : needs == OptionSpec::needsServe ? "--serve"
                                                         : "--count or --serve")};
  }
  if (!batch) return options;
  const GivenBatchOptions givenBatch{
      .fields = wasGiven("fields"),
      .noHeader = wasGiven("no-header"),
      .table = wasGiven("table"),
      .first = wasGiven("first"),
      .shard = wasGiven("shard"),
  };
  const auto spelled = [](BatchOption option) {
    switch (option) {
      case BatchOption::count:
        return dashed("count");
      case BatchOption::format:
        return dashed("format");
      case BatchOption::fieldList:
        return dashed("fields");
      case BatchOption::noHeader:
        return dashed("no-header");
      case BatchOption::table:
        return dashed("table");
      case BatchOption::seed:
        return dashed("seed");
      case BatchOption::first:
        return dashed("first");
      case BatchOption::shard:
        return dashed("shard");
    }
    return std::string();
  };
  if (const auto problem = batchProblem(options.batch, givenBatch, spelled)) {
    return UsageError{*problem};
  }
  return options;
}

namespace {

constexpr std::size_t helpWidth = 79;

// `text` after `line`, broken at blanks into lines of helpWidth columns at most, each line
// after the first indented by `indent`.
void appendWrapped(std::string& help, std::string line, std::size_t indent, std::string_view text) {
  bool lineHasWords = false;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = text.find(' ', from);
    if (to == std::string_view::npos) to = text.size();
    const std::string_view word = text.substr(from, to - from);
    if (lineHasWords && line.size() + 1 + word.size() > helpWidth) {
      help += line + "\n";
      line = std::string(indent, ' ');
    } else if (lineHasWords) {
      line += ' ';
    }
    line += word;
    lineHasWords = true;
    from = to + 1;
  }
  help += line + "\n";
}

// One entry of --help: `term` in a column of `termWidth` from column 3, and `text` after it,
// its lines after the first indented two more than the text's column.
void appendEntry(std::string& help, std::string_view term, std::size_t termWidth,
                 std::string_view text) {
  std::string line = "  " + std::string(term);
  // A term wider than its column stands on a line of its own, the text under the others'.
  if (line.size() >= 2 + termWidth) {
    help += line + "\n";
    line.clear();
  }
  line.resize(2 + termWidth, ' ');
  appendWrapped(help, line, 2 + termWidth + 2, text);
}

constexpr std::size_t optionWidth = 21;

// "-n, --count=N" or "    --fields=LIST".
std::string termOf(const OptionSpec& entry) {
  std::string term = entry.letter != 0 ? std::string("-") + entry.letter + ", " : "    ";
  term += dashed(entry.name);
  if (entry.argument == OptionSpec::Argument::required) term += "=" + std::string(entry.valueName);
  if (entry.argument == OptionSpec::Argument::optional) {
    term += "[=" + std::string(entry.valueName) + "]";
  }
  return term;
}

}  // namespace

std::string helpText() {
  std::string help =
      "Usage: vorlix [OPTION]...\n"
      "Make up fake personal identities. Without --count, open the interactive menu;\n"
      "with it, write that many identities to standard output and exit; with --serve,\n"
      "serve them over HTTP.\n"
      "\n";
  for (const OptionSpec& entry : everyOption())
    appendEntry(help, termOf(entry), optionWidth, entry.help());
  help += "\nN is written in decimal digits only: no sign, no blanks.\n";
  appendWrapped(help, "", 0,
                namesNeedingOnly(OptionSpec::needsCount) + " need --count; " +
                    namesNeedingOnly(OptionSpec::needsServe) + " need --serve; " +
                    namesNeedingOnly(OptionSpec::needsCount | OptionSpec::needsServe) +
                    " needs either; " + namesNeeding(OptionSpec::needsSeed) + " needs --seed.");
  // Each list's names in a column two wider than the longest.
  const auto widest = [](const auto& table) {
    std::size_t width = 0;
    for (const auto& row : table) width = std::max(width, row.name.size());
    return width + 2;
  };
  help += "\nFORMATS\n";
  for (const FormatInfo& info : formats)
    appendEntry(help, info.name, widest(formats), info.description);
  help += "\nFIELDS (by default " + defaultFieldsText() + ", in this order; " +
          formatNames(&FormatInfo::keyed, "and") + ": id first)\n";
  for (const Field& field : fields) appendEntry(help, field.name, widest(fields), field.holds);
  help +=
      "\n"
      "Exit status: 0 on success, 1 if the output cannot be written, 2 for a usage\n"
      "error.\n";
  return help;
}

std::string versionText() {
  return "vorlix " VORLIX_VERSION
         "\n"
         "Copyright (C) 2026 Tamsin and Owen Quarle\n"
         "This is free software under the MIT licence; there is NO WARRANTY.\n";
}

void PrintTo(const Options& options, std::ostream* out) {
  static constexpr std::string_view actions[] = {"interactive", "batch", "serve", "help",
                                                 "version"};
  const BatchOptions& batch = options.batch;
  std::string fieldList;
  for (const std::size_t index :
       batch.layout.fields.value_or(defaultFieldsOf(batch.layout.format))) {
    if (!fieldList.empty()) fieldList += ',';
    fieldList += fields[index].name;
  }
  *out << "{action " << actions[static_cast<std::size_t>(options.action)] << ", count "
       << batch.layout.count << ", format " << formatInfo(batch.layout.format).name << ", fields "
       << fieldList << ", header " << batch.layout.header << ", table " << batch.layout.table
       << ", sex "
       << (!batch.sex                            ? "drawn"
           : *batch.sex == FirstNameList::female ? "female"
                                                 : "male")
       << ", seed " << (batch.seed ? std::to_string(*batch.seed) : "none") << ", first "
       << batch.first << ", shard " << batch.shard.index << "/" << batch.shard.count << ", verbose "
       << options.verbose << ", jobs " << (options.jobs ? std::to_string(*options.jobs) : "default")
       << "}";
}

}  // namespace vorlix
