#pragma once

// The manual page and the bash completion, made from the program's own tables (the options of
// app/command_line.h, the formats and the fields of batch/) and from templates that hold the
// prose and the shell code around them, so that the source tree holds one list of each.
//
// The manual texts of the tables are in a small markup, turned into roff by roffOf:
//   - Each line of a text is a line of the page's source; blanks at either end of a line are
//     dropped, and an empty line stands between two paragraphs.
//   - **text** is bold and _text_ italic, each ending on the line it starts on, neither inside
//     the other. An underscore starts italic only where it follows no letter or digit and is
//     followed by one, and ends it only where no letter or digit follows: every other
//     underscore stands for itself, as in first_name.
//   - Everything else stands for itself: '-' is written \-, '\' \(rs, '^' \(ha, '~' \(ti and
//     '`' \(ga; a double quote that starts a word opens quotation marks and any other closes
//     them; a line that would start with '.' or '\'' gets \& in front, so that roff does not
//     take it for a request. A byte outside printable ASCII is refused.
//
// A template's markers are the parts that the program's tables fill, as base/template_markers.h
// reads them: @FORMATS@ or @SPELLINGS:format@.

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace vorlix::docs {

/// A text or template that the page or the script cannot be made from, with what is wrong.
class DocsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// `markup` as lines of roff, each ending in a newline, with `paragraphBreak` (".IP" inside an
/// entry, ".PP" outside one) on a line of its own between two paragraphs; a text of one
/// paragraph needs none and may be given "". Throws DocsError for markup that cannot be read:
/// a font left open or one inside the other, a byte outside printable ASCII, a paragraph break
/// where `paragraphBreak` is "".
std::string roffOf(std::string_view markup, std::string_view paragraphBreak);

/// What the manual page calls the value of `option`: its valueName in lower case, and a plain
/// "N" after the option itself ("count" for --count=N). Empty for an option without a value.
std::string manualValueName(const OptionSpec& option);

/// The heading of the entry of `option` under OPTIONS, in the markup:
/// "**-n** _count_, **--count=**_count_", "**--shard=**_k_**/**_n_", "**-m**, **--male**"; a
/// value that may be left out in brackets, "**--name**[**=**_value_]".
std::string optionHeading(const OptionSpec& option);

/// Every spelling of the long option `name` that getopt_long takes for it among the long options
/// `names`, shortest first, each with its "--": the whole name, and each beginning of it that
/// begins no other of `names` and is no other's whole name.
std::vector<std::string> longSpellings(std::string_view name,
                                       std::span<const std::string_view> names);

/// The width of the completion script's lines.
inline constexpr std::size_t scriptWidth = 100;

/// `words`, each a plain word for the shell (letters, digits, '_' and '-'), with `separator`
/// between them, as they follow `line` in a script: broken into lines of scriptWidth columns at
/// most, each line after the first indented two more than `line`. Inside single quotes (an odd
/// number of them in `line`) a newline breaks a line, as it stands between two words there;
/// elsewhere a backslash before it makes the lines one. Throws DocsError for any other word.
std::string shellWords(const std::vector<std::string>& words, std::string_view separator,
                       std::string_view line);

/// The manual page: `pageTemplate` with its markers filled, each with roff for the program:
///   @OPTIONS@          an entry (.TP) for each option, its heading and its manual text
///   @OPTIONS_NEEDING@  which options need others, such as --count and --seed
///   @FORMATS@          an entry for each format
///   @TABLE_COLUMNS@    the column of each field in the formats that fill a table
///   @DEFAULT_FIELDS@   which fields a batch writes without --fields
///   @FIELDS@           an entry for each field
/// Each fills the lines where it stands, without a newline at its end. Throws DocsError for an
/// unknown marker and for a manual text that roffOf refuses.
std::string manualPage(std::string_view pageTemplate);

/// The bash completion: `scriptTemplate` with its markers filled with words for the shell:
///   @OPTIONS@            every option, its short name before its long one: "-n --count -m ..."
///   @FORMATS@            the names of the formats, blank-separated
///   @FIELDS@             the names of the fields, blank-separated
///   @SPELLINGS:name@     the case pattern of the option `name`: its short name and every
///                        spelling of its long one (longSpellings), as "-F | --fo | ... | --format"
///   @VALUE_OPTIONS@      the case pattern of every option that takes the next word as its value
/// Throws DocsError for an unknown marker or option, and for a name that the shell would need
/// quoted.
std::string completionScript(std::string_view scriptTemplate);

/// The width of the package description's lines.
inline constexpr std::size_t descriptionWidth = 79;

/// The package's long description: `descriptionTemplate` with @FORMATS@ filled with the names
/// of the formats, each paragraph's words in lines of descriptionWidth columns at most, and one
/// empty line between paragraphs. Throws DocsError for any other marker.
std::string packageDescription(std::string_view descriptionTemplate);

}  // namespace vorlix::docs
