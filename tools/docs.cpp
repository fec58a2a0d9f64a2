#include "tools/docs.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <set>

#include "base/template_markers.h"
#include "base/word_list.h"
#include "batch/fields.h"
#include "batch/formats.h"
#include "generator/lookup_lists.h"
#include "generator/record_generator.h"
#include "generator/us_tables.h"
#include "server/http_server.h"
#include "server/identities_api.h"
#include "server/log_writer.h"

namespace vorlix::docs {
namespace {

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// One line of markup, without its blanks at either end, as a line of roff.
std::string roffLine(std::string_view line) {
  enum class Font { roman, bold, italic };
  Font font = Font::roman;
  std::string roff;
  char before = ' ';  // the character of the text before this one, a blank at the start
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    const char after = at + 1 < line.size() ? line[at + 1] : ' ';
    if (c == '*' && after == '*') {
      if (font == Font::italic) throw DocsError("bold inside italic in: " + std::string(line));
      roff += font == Font::bold ? "\\fR" : "\\fB";
      font = font == Font::bold ? Font::roman : Font::bold;
      ++at;
      continue;
    }
    if (c == '_') {
      const bool opens = !isLetterOrDigit(before) && isLetterOrDigit(after);
      if (font == Font::italic && !isLetterOrDigit(after)) {
        roff += "\\fR";
        font = Font::roman;
        continue;
      }
      if (opens && font == Font::bold) {
        throw DocsError("italic inside bold in: " + std::string(line));
      }
      if (opens && font == Font::roman) {
        roff += "\\fI";
        font = Font::italic;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e) {
      throw DocsError("a byte outside printable ASCII (" + std::to_string(byte) +
                      ") in: " + std::string(line));
    }
    switch (c) {
      case '-':
        roff += "\\-";
        break;
      case '\\':
        roff += "\\(rs";
        break;
      case '^':
        roff += "\\(ha";
        break;
      case '~':
        roff += "\\(ti";
        break;
      case '`':
        roff += "\\(ga";
        break;
      case '"':
        roff += before == ' ' || before == '(' || before == '[' ? "\\(lq" : "\\(rq";
        break;
      default:
        roff += c;
    }
    before = c;
  }
  if (font != Font::roman) throw DocsError("a font left open in: " + std::string(line));
  // A control character at the start of a line would make the line a request.
  if (!roff.empty() && (roff.front() == '.' || roff.front() == '\'')) roff.insert(0, "\\&");
  return roff;
}

std::string_view trimmed(std::string_view line) {
  const std::size_t from = line.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return line.substr(from, line.find_last_not_of(' ') + 1 - from);
}

// `names`, each in bold, as a list in words: "**csv**, **tsv** and **sql**".
std::string boldList(const std::vector<std::string>& names, std::string_view conjunction) {
  std::vector<std::string> bold;
  for (const std::string& name : names) bold.push_back("**" + name + "**");
  const std::vector<std::string_view> views(bold.begin(), bold.end());
  return listOf(views, conjunction);
}

std::string dashed(std::string_view name) { return "--" + std::string(name); }

const OptionSpec& optionNamed(std::string_view name) {
  for (const OptionSpec& option : commandLineOptions()) {
    if (option.name == name) return option;
  }
  throw DocsError("no option --" + std::string(name));
}

std::vector<std::string> formatNamesWhere(bool FormatInfo::*has) {
  std::vector<std::string> names;
  for (const FormatInfo& info : formats) {
    if (info.*has) names.emplace_back(info.name);
  }
  return names;
}

// The roff of `markup`, or a DocsError that says whose text it is.
std::string roffFor(std::string_view whose, std::string_view markup,
                    std::string_view paragraphBreak) {
  try {
    return roffOf(markup, paragraphBreak);
  } catch (const DocsError& error) {
    throw DocsError(std::string(whose) + ": " + error.what());
  }
}

// An entry of a list (.TP): its heading and its text, both in the markup.
std::string entry(std::string_view heading, std::string_view text, std::string_view whose) {
  return ".TP\n" + roffFor(whose, heading, "") + roffFor(whose, text, ".IP");
}

std::string optionEntries() {
  std::string roff;
  for (const OptionSpec& option : commandLineOptions()) {
    roff +=
        entry(optionHeading(option), option.manual(), "the manual text of " + dashed(option.name));
  }
  return roff;
}

// "**--a** and **--b** need", with `needed` after it.
std::string needing(const std::vector<std::string>& names, std::string_view needed) {
  std::vector<std::string> bold;
  for (const std::string& name : names) bold.push_back("**" + name + "**");
  const std::vector<std::string_view> views(bold.begin(), bold.end());
  return needsSentence(views, needed);
}

std::string optionsNeeding() {
  // The bits of OptionSpec::needs, each by the option it stands for. An option with more than
  // one bit needs any one of their options.
  const std::pair<unsigned, std::string_view> eitherOf[] = {{OptionSpec::needsCount, "count"},
                                                            {OptionSpec::needsServe, "serve"}};
  unsigned told = 0;
  for (const auto& [bit, name] : eitherOf) told |= bit;
  // The options of each set of `eitherOf` bits, in the order the sets first come in the table.
  std::vector<std::pair<unsigned, std::vector<std::string>>> groups;
  for (const OptionSpec& option : commandLineOptions()) {
    const unsigned bits = option.needs & told;
    if (bits == 0) continue;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& other) { return other.first == bits; });
    if (group == groups.end()) group = groups.insert(groups.end(), {bits, {}});
    group->second.push_back(dashed(option.name));
  }
  std::vector<std::string> parts;
  for (const auto& [bits, names] : groups) {
    std::vector<std::string> needed;
    for (const auto& [bit, name] : eitherOf) {
      if ((bits & bit) != 0) needed.push_back(dashed(optionNamed(name).name));
    }
    parts.push_back(needing(names, boldList(needed, "or")));
  }
  // An option that needs another besides: --shard needs --seed.
  for (const OptionSpec& needed : commandLineOptions()) {
    std::vector<std::string> names;
    for (const OptionSpec& option : commandLineOptions()) {
      if (option.needsOption == needed.name) names.push_back(dashed(option.name));
    }
    if (!names.empty()) parts.push_back(needing(names, "**" + dashed(needed.name) + "**"));
  }
  for (const OptionSpec& option : commandLineOptions()) {
    if ((option.needs & ~told) != 0) {
      throw DocsError(dashed(option.name) +
                      " needs an option that optionsNeeding in tools/docs.cpp does not name");
    }
  }
  std::string sentence;
  for (const std::string& part : parts) sentence += (sentence.empty() ? "" : "; ") + part;
  return roffFor("which options need others", sentence.empty() ? "" : sentence + ".", "");
}

std::string formatEntries() {
  std::string roff;
  for (const FormatInfo& info : formats) {
    roff += entry("**" + std::string(info.name) + "**", info.manual,
                  "the manual text of the format " + std::string(info.name));
  }
  return roff;
}

std::string tableColumns() {
  // The fields of each column type, in the order the types first come in the table.
  std::vector<std::pair<std::string_view, std::vector<std::string>>> columns;
  for (const Field& field : fields) {
    auto column = std::find_if(columns.begin(), columns.end(),
                               [&](const auto& type) { return type.first == field.sqlColumn; });
    if (column == columns.end()) column = columns.insert(columns.end(), {field.sqlColumn, {}});
    column->second.emplace_back(field.name);
  }
  // The type of the most fields, if more than one, is told last, as that of every other field.
  const auto most = std::max_element(
      columns.begin(), columns.end(),
      [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
  const bool others = most->second.size() > 1;
  if (others) std::rotate(most, most + 1, columns.end());
  std::vector<std::string> parts;
  for (std::size_t at = 0; at < columns.size(); ++at) {
    const auto& [type, names] = columns[at];
    std::string which = boldList(names, "and");
    if (others && at + 1 == columns.size()) which = at == 0 ? "every field" : "every other field";
    parts.push_back("**" + std::string(type) + "** for " + which);
  }
  const std::vector<std::string_view> views(parts.begin(), parts.end());
  return roffFor("the columns",
                 "In " + boldList(formatNamesWhere(&FormatInfo::takesTable), "and") +
                     " each field has a column of its name: " + listOf(views, "and") + ".",
                 "");
}

std::string defaultFields() {
  std::vector<std::string> left;
  for (const Field& field : fields) {
    if (!field.byDefault) left.emplace_back(field.name);
  }
  std::string sentence = "Without **" + dashed(optionNamed("fields").name) + "**, a batch writes " +
                         (left.empty() ? "every field" : "all but " + boldList(left, "and")) +
                         ", in this order";
  // A keyed format puts its key, the first field, first (defaultFieldsOf).
  const std::vector<std::string> keyed = formatNamesWhere(&FormatInfo::keyed);
  if (!keyed.empty()) {
    sentence += "; " + boldList(keyed, "and") + (keyed.size() == 1 ? " puts **" : " put **") +
                std::string(fields[0].name) + "** first";
  }
  return roffFor("the default fields", sentence + ".", "");
}

std::string fieldEntries() {
  std::string roff;
  for (const Field& field : fields) {
    roff += entry("**" + std::string(field.name) + "**", field.manual,
                  "the manual text of the field " + std::string(field.name));
  }
  return roff;
}

// What the synopsis shows of `option`: "**-F** _format_", "**--fields=**_list_", "**-m**",
// "**--serve**[**=**_[host:]port_]".
std::string synopsisItem(const OptionSpec& option) {
  const std::string heading = optionHeading(option);
  // The short form where there is one, as in the heading before its comma.
  if (option.letter != 0) return heading.substr(0, heading.find(", "));
  return heading;
}

// The options of one line of the synopsis, in the table's order: each in brackets, and the
// spellings of one batch option that stand for values of their own in one pair of brackets,
// split by bars, as "[**-m**|**-f**]".
std::string synopsisItems(const std::function<bool(const OptionSpec&)>& shown) {
  std::string items;
  const BatchOption* group = nullptr;  // the batch option whose spellings the brackets hold
  for (const OptionSpec& option : commandLineOptions()) {
    if (!shown(option)) continue;
    const bool grouped = option.batchOption != nullptr && !option.fixedValue.empty() &&
                         option.batchOption->spellings.size() > 1;
    if (grouped && group == option.batchOption) {
      items.insert(items.size() - 1, "|" + synopsisItem(option));
      continue;
    }
    group = grouped ? option.batchOption : nullptr;
    items += " [" + synopsisItem(option) + "]";
  }
  return items;
}

// One line of the synopsis for each way of running the program: the menu, a batch, each other
// option that makes a batch of its own kind, the server, and help or version.
std::string synopsis() {
  const OptionSpec& serve = optionNamed("serve");
  const auto menuOption = [&](const OptionSpec& option) {
    return option.batchOption != nullptr && option.batchOption->forTheMenu;
  };
  // Each line is the options after the program's name.
  std::vector<std::string> lines = {synopsisItems(menuOption)};
  for (const OptionSpec& mode : commandLineOptions()) {
    if (mode.batchOption == nullptr || !mode.batchOption->makesBatch) continue;
    const BatchOption& kind = *mode.batchOption;
    const auto takes = [&](const OptionSpec& option) {
      if (&option == &mode || (option.batchOption && option.batchOption->makesBatch)) return false;
      if (!kind.takesOnly.empty()) {
        return option.batchOption != nullptr &&
               std::find(kind.takesOnly.begin(), kind.takesOnly.end(), option.batchOption->name) !=
                   kind.takesOnly.end();
      }
      return (option.needs & OptionSpec::needsCount) != 0 || menuOption(option);
    };
    lines.push_back(synopsisItem(mode) + synopsisItems(takes));
  }
  lines.push_back(optionHeading(serve) + synopsisItems([&](const OptionSpec& o) {
                    return (o.needs & OptionSpec::needsServe) != 0;
                  }));
  std::vector<std::string> alone;
  for (const OptionSpec& option : commandLineOptions()) {
    if (&option != &serve && option.batchOption == nullptr &&
        option.needs == OptionSpec::needsNothing) {
      alone.push_back(synopsisItem(option));
    }
  }
  std::string last;
  for (std::size_t at = 0; at < alone.size(); ++at) last += (at == 0 ? "" : "|") + alone[at];
  lines.push_back(last);
  // Each line's options after the name, their continuation lines indented under the first.
  std::string roff;
  for (const std::string& line : lines) {
    roff += ".SY vorlix\n" + roffFor("the synopsis", line, "") + ".YS\n";
  }
  return roff;
}

// An entry for each query parameter: the batch options by their names, each as the command
// line's option of the same meaning, and the server's own.
std::string queryParameterEntries() {
  std::string roff;
  for (const BatchOption& option : batchOptions()) {
    const std::string name(option.name);
    std::string heading = "**" + name + "=**";
    if (option.choices != nullptr) {
      const auto choices = option.choices();
      for (std::size_t at = 0; at < choices.size(); ++at) {
        heading += (at == 0 ? "**" : "|**") + std::string(choices[at]) + "**";
      }
    } else {
      heading += "_" +
                 manualValueName(OptionSpec{.name = option.spellings[0].name,
                                            .argument = OptionSpec::Argument::required,
                                            .valueName = option.valueName}) +
                 "_";
    }
    std::vector<std::string> sames;
    for (const CommandLineSpelling& spelling : option.spellings) {
      sames.push_back((spelling.fixedValue.empty()
                           ? std::string()
                           : "**" + name + "=" + std::string(spelling.fixedValue) + "** ") +
                      "as **" + dashed(spelling.name) + "**");
    }
    std::string text = "The same " +
                       listOf(std::vector<std::string_view>(sames.begin(), sames.end()), "and") +
                       ".";
    if (!option.neutralValue.empty()) {
      text += " **" + name + "=" + std::string(option.neutralValue) + "** is as without it.";
    }
    roff += entry(heading, text, "the query parameter " + name);
  }
  for (const ServerParameter& parameter : serverParameters()) {
    roff += entry("**" + std::string(parameter.name) + "=yes**|**no**", parameter.manual,
                  "the query parameter " + std::string(parameter.name));
  }
  return roff;
}

// What a request without parameters asks for: the server's defaults that differ from a batch's.
std::string queryDefaults() {
  const IdentitiesRequest request;
  return roffFor("the query's defaults",
                 "Without parameters a request asks for **count=" +
                     std::to_string(request.batch.layout.count) + "** identity as **format=" +
                     std::string(formatInfo(request.batch.layout.format).name) +
                     "**, what a front end fetches; every other parameter has the default of "
                     "its option.",
                 "");
}

// An entry for each format: the media type it is sent as and the name a download is saved
// under.
std::string mediaTypeEntries() {
  std::string roff;
  for (const FormatInfo& info : formats) {
    std::string text = "Sent as **" + std::string(info.mediaType) + "**";
    if (info.mediaTypeTellsHeader) text += " with **; header=present** or **; header=absent**";
    text += ", and saved as **" + downloadNameOf(info.format) + "**.";
    roff += entry("**format=" + std::string(info.name) + "**", text,
                  "the media type of " + std::string(info.name));
  }
  return roff;
}

// The number of distinct texts of list `list` that `text` picks out.
template <typename List, typename Text>
std::size_t distinctIn(const List& list, Text text) {
  std::set<std::string_view> distinct;
  for (int k = 1; k <= list.rows(); ++k) distinct.insert(text(list.at(k)));
  return distinct.size();
}

// "12,345"
std::string withCommas(std::size_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    if (at > 0 && (digits.size() - at) % 3 == 0) grouped += ',';
    grouped += digits[at];
  }
  return grouped;
}

// An entry for each data set, with how many of each it draws from.
std::string dataSetEntries() {
  const auto same = [](std::string_view text) { return text; };
  const auto cityOf = [](const CityRow& row) { return row.cityLine; };
  // What each set holds, as counts of distinct values, in the order of dataSets.
  const std::string variety[] = {
      withCommas(distinctIn(MaleFirstNameList, same)) + " male and " +
          withCommas(distinctIn(FemaleFirstNameList, same)) + " female first names, " +
          withCommas(distinctIn(SurnameList, same)) + " surnames, " +
          withCommas(distinctIn(StreetList, same)) + " streets with house numbers from " +
          std::to_string(houseNumberRange.lowest()) + " to " +
          std::to_string(houseNumberRange.highest()) + ", " +
          withCommas(distinctIn(CityList, cityOf)) +
          " cities each with one ZIP code and its area code, " +
          withCommas(distinctIn(CardNumberList, same)) + " card numbers, and birth dates from 19" +
          std::to_string(birthYearRange.lowest()) + " to 19" +
          std::to_string(birthYearRange.highest()) +
          ". They are the interactive program's own, and never change: the same seed gives the "
          "same identities in every version.",
      withCommas(us_tables::MaleFirstNames::rows) + " male and " +
          withCommas(us_tables::FemaleFirstNames::rows) +
          " female first names (the Social Security Administration's, weighted by the births "
          "of each from 1940 to 2006), " +
          withCommas(us_tables::Surnames::rows) +
          " surnames (the 1990 Census's, weighted by a fit to their ranks), " +
          withCommas(us_tables::Streets::rows) + " streets with house numbers from " +
          std::to_string(us_tables::HouseNumbers::Number::lowest) + " to " +
          std::to_string(us_tables::HouseNumbers::Number::highest) +
          ", small ones the commonest, and " + withCommas(us_tables::Places::rows) +
          " ZIP codes (GeoNames'), each with its place, state and county, its coordinates and "
          "an area code that serves it, weighted by the people who live there; birth dates are "
          "every real date from 1940 to 2006, each year weighted by its births.",
  };
  std::string roff;
  for (std::size_t at = 0; at < dataSets.size(); ++at) {
    roff += entry("**" + std::string(dataSets[at].name) + "**", variety[at],
                  "the data set " + std::string(dataSets[at].name));
  }
  return roff;
}

// "16 KiB" for a multiple of 1,024 bytes, "100 bytes" for any other number.
std::string bytesInWords(std::size_t bytes) {
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// "5 s" for whole seconds, "500 ms" for any other time.
std::string timeInWords(std::chrono::milliseconds time) {
  if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " s";
  return std::to_string(time.count()) + " ms";
}

// An entry for each of the server's limits, from the settings it serves with by default.
std::string serverLimitEntries() {
  const ServerSettings settings;
  const std::pair<std::string, std::string> limits[] = {
      {"**" + std::to_string(settings.maxCount) + "** identities",
       "the most one request may ask for, unless **--max-count** says otherwise; more is "
       "refused with status 400."},
      {"**" + bytesInWords(settings.headerLimit) + "**",
       "for a request's line and header fields together: a longer request line is refused with "
       "414, longer header fields with 431."},
      {"**" + std::to_string(settings.maxConnections) + "** connections",
       "at once, or fewer where the process may not open as many descriptors; one more is "
       "answered 503, with **Retry-After**, and closed once its request has been read. When "
       "the descriptors run out all the same, the server takes no connection for 100 ms at a "
       "time until one is free, and says so once in the log."},
      {"**" + timeInWords(settings.headerTimeout) + "**",
       "for a request's header to arrive, from the connection for the first request and from "
       "its first byte for the next ones; a connection that sends nothing whole in time is "
       "closed without an answer."},
      {"**" + timeInWords(settings.idleTimeout) + "**",
       "for the first byte of the next request on a connection kept alive; it is then closed."},
      {"**" + timeInWords(settings.writeTimeout) + "**",
       "for each write of a response to a client that does not read; the response is then cut "
       "and the connection closed."},
      {"**" + bytesInWords(static_cast<std::size_t>(settings.minSendRate)) + "** a second",
       "on average, the least a response must go at once it is " + timeInWords(settings.rateGrace) +
           " old: a client that reads more slowly is cut, however little it reads at a time."},
      {"**" + timeInWords(settings.lingerTimeout) + "** and **" +
           bytesInWords(static_cast<std::size_t>(settings.lingerBytes)) + "**",
       "the most a refused client (400, 413, 414, 431, 503, 505) is read from after its answer, "
       "so that the answer reaches it rather than a reset."},
      {"**" + timeInWords(settings.drainTimeout) + "**",
       "for the responses under way after **SIGINT** or **SIGTERM**; a second signal ends the "
       "server at once."},
      {"**" + bytesInWords(LogWriter::defaultBound) + "**",
       "of log lines waiting for a log that is not read; the lines past them are dropped, and "
       "counted."},
  };
  std::string roff;
  for (const auto& [heading, text] : limits) roff += entry(heading, text, "a server's limit");
  return roff;
}

[[noreturn]] void unknownMarker(std::string_view name, std::string_view word) {
  throw DocsError("unknown marker @" + std::string(name) + (word.empty() ? "" : ":") +
                  std::string(word) + "@");
}

// `word`, which must be one that the shell takes as it stands.
const std::string& shellWord(const std::string& word) {
  if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) {
        return isLetterOrDigit(c) || c == '_' || c == '-';
      })) {
    throw DocsError("'" + word + "' is no plain word for the shell");
  }
  return word;
}

std::vector<std::string_view> longNames() {
  std::vector<std::string_view> names;
  for (const OptionSpec& option : commandLineOptions()) names.push_back(option.name);
  return names;
}

// The spellings of `option` that a case pattern matches.
std::vector<std::string> spellings(const OptionSpec& option) {
  std::vector<std::string> words;
  if (option.letter != 0) words.push_back(std::string("-") + option.letter);
  for (std::string& spelling : longSpellings(option.name, longNames())) {
    words.push_back(std::move(spelling));
  }
  return words;
}

// The roff of a marker of the manual page.
std::string pageMarker(std::string_view name, std::string_view word, std::string_view) {
  std::string roff;
  if (!word.empty()) {
    unknownMarker(name, word);
  } else if (name == "OPTIONS") {
    roff = optionEntries();
  } else if (name == "OPTIONS_NEEDING") {
    roff = optionsNeeding();
  } else if (name == "FORMATS") {
    roff = formatEntries();
  } else if (name == "TABLE_COLUMNS") {
    roff = tableColumns();
  } else if (name == "DEFAULT_FIELDS") {
    roff = defaultFields();
  } else if (name == "FIELDS") {
    roff = fieldEntries();
  } else if (name == "SYNOPSIS") {
    roff = synopsis();
  } else if (name == "QUERY_PARAMETERS") {
    roff = queryParameterEntries();
  } else if (name == "QUERY_DEFAULTS") {
    roff = queryDefaults();
  } else if (name == "MEDIA_TYPES") {
    roff = mediaTypeEntries();
  } else if (name == "SERVER_LIMITS") {
    roff = serverLimitEntries();
  } else if (name == "DATA_SETS") {
    roff = dataSetEntries();
  } else {
    unknownMarker(name, word);
  }
  if (!roff.empty() && roff.back() == '\n') roff.pop_back();  // the template's newline ends it
  return roff;
}

// A case of the completion's `case $prev` for each option that takes a word from a list, such
// as --format: the words of the list, after the indentation `line` of the marker.
std::string choiceCases(std::string_view line) {
  const std::string indent(line.size(), ' ');
  std::string text;
  for (const OptionSpec& option : commandLineOptions()) {
    if (option.batchOption == nullptr || option.batchOption->choices == nullptr ||
        option.argument != OptionSpec::Argument::required) {
      continue;
    }
    std::vector<std::string> words;
    for (const std::string_view word : option.batchOption->choices()) words.emplace_back(word);
    const std::string list = indent + "    '";
    text += (text.empty() ? "" : indent) + shellWords(spellings(option), " | ", line) + ")\n" +
            indent + "  mapfile -t COMPREPLY < <(compgen -P \"$before\" -W \\\n" + list +
            shellWords(words, " ", list) + "' -- \"$cur\")\n" + indent + "  return\n" + indent +
            "  ;;\n";
  }
  if (!text.empty()) text.pop_back();  // the template's newline ends it
  return text;
}

// The words of a marker of the completion script, after `line`.
std::string scriptMarker(std::string_view name, std::string_view word, std::string_view line) {
  if (name == "SPELLINGS" && !word.empty()) {
    return shellWords(spellings(optionNamed(word)), " | ", line);
  }
  if (!word.empty()) unknownMarker(name, word);
  std::vector<std::string> words;
  if (name == "OPTIONS") {
    for (const OptionSpec& option : commandLineOptions()) {
      if (option.letter != 0) words.push_back(std::string("-") + option.letter);
      words.push_back(dashed(option.name));
    }
    return shellWords(words, " ", line);
  }
  if (name == "FORMATS") {
    for (const FormatInfo& info : formats) words.emplace_back(info.name);
    return shellWords(words, " ", line);
  }
  if (name == "FIELDS") {
    for (const Field& field : fields) words.emplace_back(field.name);
    return shellWords(words, " ", line);
  }
  if (name == "CHOICE_CASES") return choiceCases(line);
  if (name == "VALUE_OPTIONS") {
    for (const OptionSpec& option : commandLineOptions()) {
      // A value that may be left out follows only after '=', never as the next word.
      if (option.argument != OptionSpec::Argument::required) continue;
      for (std::string& spelling : spellings(option)) words.push_back(std::move(spelling));
    }
    return shellWords(words, " | ", line);
  }
  unknownMarker(name, word);
}

}  // namespace

std::string roffOf(std::string_view markup, std::string_view paragraphBreak) {
  std::string roff;
  bool broken = false;  // an empty line since the last line of text
  std::size_t from = 0;
  while (from <= markup.size()) {
    std::size_t to = markup.find('\n', from);
    if (to == std::string_view::npos) to = markup.size();
    const std::string_view line = trimmed(markup.substr(from, to - from));
    from = to + 1;
    if (line.empty()) {
      broken = !roff.empty();
      continue;
    }
    if (broken) {
      if (paragraphBreak.empty()) throw DocsError("a second paragraph where there is room for one");
      roff += std::string(paragraphBreak) + "\n";
      broken = false;
    }
    roff += roffLine(line) + "\n";
  }
  return roff;
}

std::string manualValueName(const OptionSpec& option) {
  if (option.argument == OptionSpec::Argument::none) return {};
  if (option.valueName == "N") return std::string(option.name);
  std::string name(option.valueName);
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return name;
}

std::string optionHeading(const OptionSpec& option) {
  // The value's words in italic and what stands between them in bold: "_k_**/**_n_".
  const std::string value = manualValueName(option);
  std::string valueMarkup;
  for (std::size_t at = 0; at < value.size();) {
    const bool word = isLetterOrDigit(value[at]) || value[at] == '_';
    std::size_t end = at;
    while (end < value.size() && (isLetterOrDigit(value[end]) || value[end] == '_') == word) ++end;
    const std::string part = value.substr(at, end - at);
    valueMarkup += word ? "_" + part + "_" : "**" + part + "**";
    at = end;
  }
  // A value that may be left out stands in brackets, after '=' for the long name.
  const bool optional = option.argument != OptionSpec::Argument::none &&
                        option.argument != OptionSpec::Argument::required;
  std::string heading;
  if (option.letter != 0) {
    heading = std::string("**-") + option.letter + "**";
    if (!value.empty()) heading += optional ? "[" + valueMarkup + "]" : " " + valueMarkup;
    heading += ", ";
  }
  heading += "**" + dashed(option.name);
  if (value.empty()) {
    heading += "**";
  } else if (optional) {
    heading += "**[**=**" + valueMarkup + "]";
  } else {
    heading += "=**" + valueMarkup;
  }
  return heading;
}

std::vector<std::string> longSpellings(std::string_view name,
                                       std::span<const std::string_view> names) {
  std::vector<std::string> spellings;
  for (std::size_t length = 1; length <= name.size(); ++length) {
    const std::string_view beginning = name.substr(0, length);
    const bool taken = length == name.size() ||
                       std::none_of(names.begin(), names.end(), [&](std::string_view other) {
                         return other != name && other.starts_with(beginning);
                       });
    if (taken) spellings.push_back(dashed(beginning));
  }
  return spellings;
}

std::string shellWords(const std::vector<std::string>& words, std::string_view separator,
                       std::string_view line) {
  const bool quoted = std::count(line.begin(), line.end(), '\'') % 2 == 1;
  const std::string_view lineEnd = quoted ? "\n" : " \\\n";
  const std::size_t indent = std::min(line.find_first_not_of(' '), line.size()) + 2;
  std::string_view separatorEnd = separator;
  while (separatorEnd.ends_with(' ')) separatorEnd.remove_suffix(1);
  std::string text;
  std::size_t column = line.size();
  for (std::size_t at = 0; at < words.size(); ++at) {
    const std::string& word = shellWord(words[at]);
    const std::string_view before = at == 0 ? "" : separator;
    if (at > 0 && column + before.size() + word.size() + lineEnd.size() - 1 > scriptWidth) {
      text += std::string(separatorEnd) + std::string(lineEnd) + std::string(indent, ' ');
      column = indent;
    } else {
      text += before;
      column += before.size();
    }
    text += word;
    column += word.size();
  }
  return text;
}

std::string manualPage(std::string_view pageTemplate) {
  return fillMarkers(pageTemplate, pageMarker);
}

std::string packageDescription(std::string_view descriptionTemplate) {
  const std::string text = fillMarkers(
      descriptionTemplate,
      [](std::string_view name, std::string_view word, std::string_view) -> std::string {
        if (name == "FORMATS" && word.empty()) return formatNames("and");
        unknownMarker(name, word);
      });
  // Each paragraph's words again, in lines of descriptionWidth columns at most.
  std::string wrapped;
  std::string line;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    const std::string_view textLine = trimmed(std::string_view(text).substr(from, to - from));
    from = to + 1;
    if (textLine.empty()) {
      // A paragraph ends: one empty line before the next, however many stood here.
      if (!line.empty()) wrapped += line + "\n\n";
      line.clear();
      continue;
    }
    for (std::size_t at = 0; at < textLine.size();) {
      std::size_t end = textLine.find(' ', at);
      if (end == std::string_view::npos) end = textLine.size();
      const std::string_view word = textLine.substr(at, end - at);
      if (word.empty()) {
        at = end + 1;
        continue;
      }
      if (!line.empty() && line.size() + 1 + word.size() > descriptionWidth) {
        wrapped += line + "\n";
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word;
      at = end + 1;
    }
  }
  if (!line.empty()) wrapped += line + "\n";
  while (wrapped.ends_with("\n\n")) wrapped.pop_back();
  return wrapped;
}

std::string completionScript(std::string_view scriptTemplate) {
  return fillMarkers(scriptTemplate, scriptMarker);
}

}  // namespace vorlix::docs
