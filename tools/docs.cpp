#include "tools/docs.h"

#include <algorithm>
#include <cstddef>
#include <functional>

#include "base/word_list.h"
#include "batch/fields.h"
#include "batch/formats.h"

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

// What takes the place of a marker, given its name, its word (empty for a marker without one)
// and what stands before it on its line.
using Filler =
    std::function<std::string(std::string_view name, std::string_view word, std::string_view line)>;

// `text` with each marker filled by `fill`.
std::string filled(std::string_view text, const Filler& fill) {
  const auto isCapital = [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; };
  const auto isWordCharacter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  };
  std::string out;
  std::size_t at = 0;
  for (std::size_t marker; (marker = text.find('@', at)) != std::string_view::npos;) {
    out += text.substr(at, marker - at);
    std::size_t end = marker + 1;
    while (end < text.size() && isCapital(text[end])) ++end;
    const std::string_view name = text.substr(marker + 1, end - marker - 1);
    std::string_view word;
    bool isMarker = !name.empty();
    if (isMarker && end < text.size() && text[end] == ':') {
      const std::size_t wordStart = ++end;
      while (end < text.size() && isWordCharacter(text[end])) ++end;
      word = text.substr(wordStart, end - wordStart);
      isMarker = !word.empty();
    }
    if (isMarker && end < text.size() && text[end] == '@') {
      const std::size_t lineStart = out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1;
      out += fill(name, word, std::string_view(out).substr(lineStart));
      at = end + 1;
    } else {
      out += '@';
      at = marker + 1;
    }
  }
  out += text.substr(at);
  return out;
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
  } else {
    unknownMarker(name, word);
  }
  if (!roff.empty() && roff.back() == '\n') roff.pop_back();  // the template's newline ends it
  return roff;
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

std::string manualPage(std::string_view pageTemplate) { return filled(pageTemplate, pageMarker); }

std::string completionScript(std::string_view scriptTemplate) {
  return filled(scriptTemplate, scriptMarker);
}

}  // namespace vorlix::docs
