#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/quoting.h"
#include "base/word_list.h"
#include "batch/batch_options.h"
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

std::string dashed(std::string_view name) { return "--" + std::string(name); }

// What a batch writes without --fields: "all but id and email".
std::string defaultFieldsText() {
  std::vector<std::string_view> left;
  for (const Field& field : fields) {
    if (!field.byDefault) left.push_back(field.name);
  }
  return left.empty() ? "all" : "all but " + listOf(left, "and");
}

// The options that only the command line has; the batch options come from their own table
// (batch/batch_options.h).
const std::array<OptionSpec, 7> ownOptions{{
    {.name = "serve",
     .argument = OptionSpec::Argument::optional,
     .valueName = "[HOST:]PORT",
     .help =
         [] {
           return std::string(
               "serve identities over HTTP at /api/identities, and a page at /, on "
               "127.0.0.1:8080 unless told otherwise ([::1]:8080 for IPv6), until SIGINT or "
               "SIGTERM; no authentication: not for the internet on its own");
         },
     .manual =
         [] {
           return std::string(
               "Serve identities over HTTP instead of writing them: **GET /api/identities** "
               "takes the batch options as query parameters and answers with what a batch of "
               "those options writes, byte for byte, and a page at **/** shows a record and "
               "downloads batches; see **SERVER**.\n"
               "It listens on _host_:_port_, **127.0.0.1:8080** unless told otherwise; an IPv6 "
               "address goes in brackets, as in **[::1]:8080**, and port 0 is one that the "
               "system picks. It writes one line on standard error with the address it listens "
               "on, then a line in the Common Log Format for each request. SIGINT and SIGTERM "
               "stop it taking connections, let the responses under way finish within five "
               "seconds, and end it with status 0.\n"
               "It has no authentication and is not meant to face the internet on its own: put "
               "it behind a reverse proxy to serve other hosts.");
         },
     .take =
         [](Options& o, std::string_view value) {
           o.action = Options::Action::serve;
           return take(readListenAddress(value), o.address);
         }},
    {.name = "max-count",
     .argument = OptionSpec::Argument::required,
     .valueName = "N",
     .needs = OptionSpec::needsServe,
     .help =
         [] {
           return "the most identities a request may ask for, " + std::to_string(defaultMaxCount) +
                  " by default";
         },
     .manual =
         [] {
           return "The most identities that one request may ask for, " +
                  std::to_string(defaultMaxCount) +
                  " unless this option says otherwise; a request for more is refused with "
                  "status 400.";
         },
     .take =
         [](Options& o, std::string_view value) {
           return take(readWholeNumber("maximum count", value, 1, largestCount), o.maxCount);
         }},
    {.name = "quiet",
     .letter = 'q',
     .needs = OptionSpec::needsServe,
     .help = [] { return std::string("no line on standard error for each request"); },
     .manual =
         [] {
           return std::string(
               "Write no line on standard error for each request; the line that tells where "
               "the server listens is still written.");
         },
     .take = [](Options& o, std::string_view) -> std::optional<std::string> {
       o.quiet = true;
       return std::nullopt;
     }},
    {.name = "jobs",
     .letter = 'j',
     .argument = OptionSpec::Argument::required,
     .valueName = "N",
     .needs = OptionSpec::needsCount | OptionSpec::needsServe,
     .help =
         [] {
           return "make the identities, or serve, with N threads (1 to " + std::to_string(maxJobs) +
                  "); by default one for each processor it may run on, at most " +
                  std::to_string(maxDefaultJobs) + "; a batch is the same for any N";
         },
     .manual =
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
     .take =
         [](Options& o, std::string_view value) {
           std::uint64_t jobs = 0;
           auto problem = take(readWholeNumber("number of jobs", value, 1, maxJobs), jobs);
           if (!problem) o.jobs = static_cast<unsigned>(jobs);
           return problem;
         }},
    {.name = "verbose",
     .letter = 'v',
     .needs = OptionSpec::needsCount,
     .help = [] { return std::string("tell the seed on standard error as the batch starts"); },
     .manual =
         [] {
           return std::string(
               "Write \"**vorlix: seed** _seed_\" on standard error as the batch starts, so "
               "that a batch without **--seed** can be made again.");
         },
     .take = [](Options& o, std::string_view) -> std::optional<std::string> {
       o.verbose = true;
       return std::nullopt;
     }},
    {.name = "help",
     .letter = 'h',
     .help = [] { return std::string("show this help and exit"); },
     .manual = [] { return std::string("Write a short usage text on standard output and exit."); },
     .take = [](Options& o, std::string_view) -> std::optional<std::string> {
       o = Options{};
       o.action = Options::Action::help;
       return std::nullopt;
     }},
    {.name = "version",
     .letter = 'V',
     .help = [] { return std::string("show the version and exit"); },
     .manual =
         [] {
           return std::string("Write the version and the copyright on standard output and exit.");
         },
     .take = [](Options& o, std::string_view) -> std::optional<std::string> {
       o = Options{};
       o.action = Options::Action::version;
       return std::nullopt;
     }},
}};

// Every option of the command line: each spelling of each batch option, in the table's order,
// then the command line's own.
std::vector<OptionSpec> makeEveryOption() {
  std::vector<OptionSpec> every;
  for (const BatchOption& option : batchOptions()) {
    for (const CommandLineSpelling& spelling : option.spellings) {
      every.push_back(OptionSpec{
          .name = spelling.name,
          .letter = spelling.letter,
          .argument = spelling.fixedValue.empty() ? OptionSpec::Argument::required
                                                  : OptionSpec::Argument::none,
          .valueName = option.valueName,
          // An option that makes a batch is what the others need; the menu's own need nothing.
          .needs = option.forTheMenu || option.makesBatch ? OptionSpec::needsNothing
                                                          : OptionSpec::needsCount,
          .needsOption = option.needs,
          .help = spelling.help,
          .manual = spelling.manual,
          .batchOption = &option,
          .fixedValue = spelling.fixedValue,
      });
    }
  }
  every.insert(every.end(), ownOptions.begin(), ownOptions.end());
  return every;
}

std::span<const OptionSpec> everyOption() {
  static const std::vector<OptionSpec> every = makeEveryOption();
  return every;
}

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

const OptionSpec* optionNamed(std::string_view name) {
  for (const OptionSpec& entry : everyOption()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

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

// What getopt_long says of an element it could not take: `c` is ':' or '?'.
std::string refusedElement(int c, std::string_view element) {
  const bool longForm = element.starts_with("--");
  const std::optional<std::size_t> index = indexOf(optopt);
  if (c == ':') {
    if (longForm) return "option '" + dashed(everyOption()[*index].name) + "' requires an argument";
    return "option requires an argument -- " + quote(std::string(1, static_cast<char>(optopt)));
  }
  if (optopt == 0) return unmatchedLongOption(element);
  if (longForm && index) {
    return "option '" + dashed(everyOption()[*index].name) + "' doesn't allow an argument";
  }
  return "invalid option -- " + quote(std::string(1, static_cast<char>(optopt)));
}

// A batch option as the command line writes it: the spelling that stands for `value`
// ("--no-header" for header "no"), or the one that takes a value, with it if there is one
// ("--first=12", "--fields").
std::string spelledOnCommandLine(const BatchOption& option, std::string_view value) {
  for (const CommandLineSpelling& spelling : option.spellings) {
    if (!spelling.fixedValue.empty() && spelling.fixedValue == value) return dashed(spelling.name);
  }
  for (const CommandLineSpelling& spelling : option.spellings) {
    if (spelling.fixedValue.empty()) {
      std::string spelled = dashed(spelling.name);
      if (!value.empty()) spelled.append("=").append(value);
      return spelled;
    }
  }
  return dashed(option.spellings.front().name);
}

// The command line as getopt_long reads it, before the options are checked together.
struct Scanned {
  Options options;
  BatchOptionsReader batch{Options{}.batch, BatchLimits{}};
  std::vector<bool> given = std::vector<bool>(everyOption().size(), false);
};

// Reads every element of `argv`, taking each option as it comes; --help and --version win as
// soon as they are met.
std::variant<Scanned, UsageError> scan(int argc, char** argv) {
  const GetoptTables tables = getoptTables();
  Scanned scanned;
  optind = 0;  // glibc: start afresh, forgetting any earlier scan
  opterr = 0;  // the messages are this function's own
  for (;;) {
    const int c =
        getopt_long(argc, argv, tables.shortOptions.c_str(), tables.longOptions.data(), nullptr);
    if (c == -1) break;
    const std::string_view element = argv[static_cast<std::size_t>(optind - 1)];
    if (c == ':' || c == '?') return UsageError{refusedElement(c, element)};
    const std::size_t index = *indexOf(c);
    const OptionSpec& entry = everyOption()[index];
    const std::string_view value = !entry.fixedValue.empty() ? entry.fixedValue
                                   : optarg                  ? std::string_view(optarg)
                                                             : "";
    const auto problem = entry.batchOption ? scanned.batch.take(*entry.batchOption, value)
                                           : entry.take(scanned.options, value);
    if (problem) return UsageError{*problem};
    scanned.given[index] = true;
    if (entry.batchOption && entry.batchOption->makesBatch) {
      scanned.options.action = Options::Action::batch;
    }
    if (scanned.options.action == Options::Action::help ||
        scanned.options.action == Options::Action::version) {
      return scanned;
    }
  }
  if (optind < argc) {
    return UsageError{"extra operand " + quote(argv[static_cast<std::size_t>(optind)])};
  }
  return scanned;
}

// Two spellings of one batch option that stand for values of their own, such as --male and
// --female, given together.
std::optional<std::string> spellingsInConflict(const Scanned& scanned) {
  for (const BatchOption& option : batchOptions()) {
    std::vector<std::string_view> names;
    for (std::size_t index = 0; index < everyOption().size(); ++index) {
      const OptionSpec& entry = everyOption()[index];
      if (scanned.given[index] && entry.batchOption == &option && !entry.fixedValue.empty()) {
        names.push_back(entry.name);
      }
    }
    if (names.size() < 2) continue;
    std::vector<std::string> dashedNames;
    for (const std::string_view name : names) dashedNames.push_back(dashed(name));
    const std::vector<std::string_view> views(dashedNames.begin(), dashedNames.end());
    return listOf(views, "and") + " cannot be used together";
  }
  return std::nullopt;
}

// An option given without the --count or --serve that it needs.
std::optional<std::string> missingMode(const Scanned& scanned) {
  const bool batch = scanned.options.action == Options::Action::batch;
  const bool serving = scanned.options.action == Options::Action::serve;
  for (std::size_t index = 0; index < everyOption().size(); ++index) {
    const OptionSpec& entry = everyOption()[index];
    const unsigned needs = entry.needs;
    if (!scanned.given[index] || needs == OptionSpec::needsNothing) continue;
    if (((needs & OptionSpec::needsCount) != 0 && batch) ||
        ((needs & OptionSpec::needsServe) != 0 && serving)) {
      continue;
    }
    return dashed(entry.name) + " needs " +
           (needs == OptionSpec::needsCount   ? "--count"
            : needs == OptionSpec::needsServe ? "--serve"
                                              : "--count or --serve");
  }
  return std::nullopt;
}

// The options of a scan, checked together.
std::optional<std::string> problemOf(const Scanned& scanned) {
  if (auto conflict = spellingsInConflict(scanned)) return conflict;
  const auto wasGiven = [&](std::string_view name) {
    return scanned.given[static_cast<std::size_t>(optionNamed(name) - everyOption().data())];
  };
  if (wasGiven("serve")) {
    for (const std::string_view other : {"count", "seed"}) {
      if (wasGiven(other)) {
        return "--serve and " + dashed(other) + " cannot be used together: a request gives its own";
      }
    }
  }
  if (auto missing = missingMode(scanned)) return missing;
  // The record screen's box is the interactive program's own, 36 columns wide: the other data
  // sets' longest names and places would not fit in it.
  const DataSet set = scanned.batch.options().layout.dataSet;
  if (scanned.options.action == Options::Action::interactive && set != DataSet::classic) {
    return spelledOnCommandLine(*batchOptionNamed("data"), dataSetInfo(set).name) +
           " needs --count or --serve: the record screen has no room for the " +
           std::string(dataSetInfo(set).name) + " set's longest names and places";
  }
  if (scanned.options.action != Options::Action::batch) return std::nullopt;
  return scanned.batch.problem(spelledOnCommandLine);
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

  auto scanned = scan(argc, argv.data());
  if (auto* error = std::get_if<UsageError>(&scanned)) return *error;
  Scanned& result = std::get<Scanned>(scanned);
  const Options::Action action = result.options.action;
  if (action == Options::Action::help || action == Options::Action::version) {
    return result.options;
  }
  if (auto problem = problemOf(result)) return UsageError{*problem};
  result.options.batch = result.batch.options();
  return result.options;
}

std::string needsSentence(std::span<const std::string_view> names, std::string_view needed) {
  return listOf(names, "and") + (names.size() == 1 ? " needs " : " need ") + std::string(needed);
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

// The names of the options for which `holds` holds, dashed.
template <typename Holds>
std::vector<std::string> dashedNamesWhere(Holds holds) {
  std::vector<std::string> names;
  for (const OptionSpec& entry : everyOption()) {
    if (holds(entry)) names.push_back(dashed(entry.name));
  }
  return names;
}

// One sentence of which options need which others.
std::string needing(const std::vector<std::string>& names, std::string_view needed) {
  const std::vector<std::string_view> views(names.begin(), names.end());
  return needsSentence(views, needed);
}

// "--male, ... need --count; --max-count and --quiet need --serve; --jobs needs either;
// --shard needs --seed."
std::string whatOptionsNeed() {
  const auto needingOnly = [](unsigned needs) {
    return dashedNamesWhere([needs](const OptionSpec& entry) {
      return (entry.needs & (OptionSpec::needsCount | OptionSpec::needsServe)) == needs;
    });
  };
  std::vector<std::string> parts = {
      needing(needingOnly(OptionSpec::needsCount), "--count"),
      needing(needingOnly(OptionSpec::needsServe), "--serve"),
      needing(needingOnly(OptionSpec::needsCount | OptionSpec::needsServe), "either")};
  for (const OptionSpec& needed : everyOption()) {
    const auto names =
        dashedNamesWhere([&](const OptionSpec& entry) { return entry.needsOption == needed.name; });
    if (!names.empty()) parts.push_back(needing(names, dashed(needed.name)));
  }
  std::string sentence;
  for (const std::string& part : parts) sentence += (sentence.empty() ? "" : "; ") + part;
  return sentence + ".";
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
  appendWrapped(help, "", 0, whatOptionsNeed());
  // Each list's names in a column two wider than the longest.
  const auto widest = [](const auto& table) {
    std::size_t width = 0;
    for (const auto& row : table) width = std::max(width, row.name.size());
    return width + 2;
  };
  help += "\nFORMATS\n";
  for (const FormatInfo& info : formats)
    appendEntry(help, info.name, widest(formats), info.description);
  help += "\nDATA SETS (--data; " + std::string(dataSets.front().name) + " by default)\n";
  for (const DataSetInfo& info : dataSets) {
    appendEntry(help, info.name, widest(dataSets), info.description);
  }
  help += "\n";
  appendWrapped(help, "", 0,
                "FIELDS (by default " + defaultFieldsText() + ", in this order; " +
                    formatNames(&FormatInfo::keyed, "and") + ": id first)");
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
