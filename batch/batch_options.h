#pragma once

// The batch options: one table, from which every front end that takes a batch makes its own way
// of asking for one. The command line takes a row by its spellings (--count=5, -n5, --male),
// the HTTP query by its name (?count=5, ?sex=male); both read the value with the row's reader,
// so that a value is refused in the same words wherever it came from, and BatchOptionsReader
// checks the options together by the rows' rules. --help, the manual page, the bash
// completion, the server's section of the manual and the page's form are made from the rows
// too. Options that only one front end has (--serve, --jobs, download=...) stay with it.
//
// Adding a batch option is adding its row here, its member of BatchOptions and its tests.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "batch/formats.h"
#include "batch/option_readers.h"

namespace vorlix {

/// What a front end allows beyond what a value may be anywhere.
struct BatchLimits {
  std::uint64_t maxCount = largestCount;  ///< The most identities one batch may have.
};

/// One way of writing a batch option on the command line.
struct CommandLineSpelling {
  std::string_view name = {};  ///< The long option, without "--".
  char letter = 0;             ///< The short option, or 0 for none.
  /// The value that a spelling without an argument stands for: "male" for --male, "no" for
  /// --no-header. Empty for a spelling that takes its value as its argument.
  std::string_view fixedValue = {};
  /// What it does, as --help says it.
  std::string (*help)() = nullptr;
  /// What it does, as the manual page says it under OPTIONS: a paragraph or two in the markup
  /// that tools/make_docs turns into roff (tools/docs.h).
  std::string (*manual)() = nullptr;
};

/// One batch option.
struct BatchOption {
  /// Its name in a query ("count", "sex", "header") and in what the rows say of each other.
  std::string_view name = {};
  /// Its spellings on the command line, the first of them the one that messages use.
  std::span<const CommandLineSpelling> spellings = {};
  /// What --help calls a value of a spelling that takes one: "N", "FORMAT".
  std::string_view valueName = {};
  /// The words it takes, where it takes a word from a list ("male", "female"); empty for a
  /// value of any other kind.
  std::vector<std::string_view> (*choices)() = nullptr;
  /// Reads `text` into `options`, or says why the value cannot be used.
  std::optional<Refusal> (*read)(BatchOptions& options, std::string_view text,
                                 const BatchLimits& limits) = nullptr;
  /// The formats it applies to, those for which the member holds; null for every format.
  bool FormatInfo::*appliesTo = nullptr;
  /// A value that asks for nothing beyond the default, and so is no use of the option where it
  /// does not apply: "yes" for header.
  std::string_view neutralValue = {};
  /// The command line writes a batch when it is given: --count, --schema-only.
  bool makesBatch = false;
  /// The interactive program takes it too: --seed.
  bool forTheMenu = false;
  /// For an option that makes a batch of its own kind: the only other options it goes with,
  /// by name; empty for any.
  std::span<const std::string_view> takesOnly = {};
  /// The name of the option it needs besides itself, and why; empty for none.
  std::string_view needs = {};
  std::string_view needsBecause = {};
};

/// Every batch option, in the order --help lists them.
std::span<const BatchOption> batchOptions();

/// The batch option named `name`, if any.
const BatchOption* batchOptionNamed(std::string_view name);

/// How a front end writes an option in its messages: `option` with `value` ("--no-header" or
/// "header=no" for header with "no"), or alone when `value` is empty ("--fields", "fields").
using OptionSpeller = std::function<std::string(const BatchOption& option, std::string_view value)>;

/// Reads the batch options of one command line or request, one at a time, and then checks them
/// together: the same values and the same rules for every front end.
class BatchOptionsReader {
 public:
  /// Starts from `defaults`, within `limits`.
  BatchOptionsReader(const BatchOptions& defaults, const BatchLimits& limits);

  /// Reads `text` as the value of `option` (a row of batchOptions()); a second value replaces
  /// the first. The message says why it cannot be used.
  std::optional<std::string> take(const BatchOption& option, std::string_view text);

  /// Whether `option` was taken.
  bool given(const BatchOption& option) const;

  /// What is wrong with the options as a whole, where each alone was fine: an option without
  /// the one it needs, identities beyond the last id, an option given with a format that it
  /// does not apply to or with an option that takes only others, or a field that the data set
  /// has no values for; each option named as `spelled` names it.
  std::optional<std::string> problem(const OptionSpeller& spelled) const;

  /// The options read so far.
  const BatchOptions& options() const { return options_; }

 private:
  static constexpr std::size_t maxOptions = 16;

  BatchOptions options_;
  BatchLimits limits_;
  std::bitset<maxOptions> given_;
  std::bitset<maxOptions> used_;  // given with a value that asks for more than the default
  std::array<std::string, maxOptions> texts_;  // the value each was given last

  /// A field chosen that the chosen data set has no values for.
  std::optional<std::string> fieldMissingFromTheSet(const OptionSpeller& spelled) const;

  /// `option` as `spelled` names it in a message: by the value it was given where it takes only
  /// words of its own (--female, header=no), alone where it takes a value (--count, count).
  std::string named(const BatchOption& option, const OptionSpeller& spelled) const;
};

}  // namespace vorlix
