#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "batch/batch.h"
#include "batch/batch_options.h"
#include "server/identities_api.h"
#include "server/listen_address.h"

namespace vorlix {

/// What the command line asks for.
struct Options {
  enum class Action {
    interactive,  // the menu and its screens
    batch,        // write `batch.layout.count` identities and exit
    serve,        // serve the API and the page over HTTP
    help,
    version,
  };
  Action action = Action::interactive;
  /// The batch; its seed is the menu's too.
  BatchOptions batch;
  /// Tell the batch's seed on standard error.
  bool verbose = false;
  /// The threads that make a batch's identities, or that serve; not given: defaultJobs().
  std::optional<unsigned> jobs;
  /// Where and how to serve.
  ListenAddress address;
  std::uint64_t maxCount = defaultMaxCount;
  /// No line on standard error for each request.
  bool quiet = false;

  friend bool operator==(const Options&, const Options&) = default;
};

/// Shows every part of `options`, so that a test's failed comparison shows the difference.
void PrintTo(const Options& options, std::ostream* out);

/// A command line that cannot be used, with the message that says why, worded as GNU getopt
/// words its own ("unrecognized option '--foo'"). What it quotes from the command line is
/// quoted as `quote` quotes it, so it holds no control byte.
struct UsageError {
  std::string message;

  friend bool operator==(const UsageError&, const UsageError&) = default;
};

/// Reads the arguments after the program's name, GNU style: options in any order, "--count=5",
/// "--count 5", "-n5", unambiguous abbreviations of long options, and "--" ending the options.
/// --help and --version win as soon as they are met. Leaves `args` as it was.
std::variant<Options, UsageError> parseCommandLine(std::span<const char* const> args);

/// The most jobs --jobs takes: far more than any batch gains from, each holding memory of its
/// own.
inline constexpr unsigned maxJobs = 256;

/// One option of the command line, as getopt_long, --help, the manual page and the bash
/// completion see it: a spelling of a batch option (batch/batch_options.h), or one of the
/// command line's own (--serve, --jobs, --help, ...), each written down once in its table.
struct OptionSpec {
  enum class Argument { none, required, optional };
  /// What an option needs besides itself, or applies to.
  enum Needs : unsigned {
    needsNothing = 0,
    needsCount = 1 << 0,  ///< a batch takes it
    needsServe = 1 << 1,  ///< the server takes it
  };

  std::string_view name = {};          ///< The long name, without "--".
  char letter = 0;                     ///< The short name, or 0 for none.
  Argument argument = Argument::none;  ///< Whether it takes a value.
  /// What --help calls the value: "N", "FORMAT". The manual page calls it the same in lower
  /// case, and a plain number N after the option itself: "--count=count", "--format=format".
  std::string_view valueName = {};
  unsigned needs = needsNothing;
  /// The long name of an option it needs besides, as --shard needs --seed; empty for none.
  std::string_view needsOption = {};
  /// What it does, as --help says it.
  std::string (*help)() = nullptr;
  /// What it does, as the manual page says it under OPTIONS: a paragraph or two in the markup
  /// that tools/make_docs turns into roff (tools/docs.h): **bold**, _italic_, a line of the text
  /// for each line of the page's source, and an empty line between paragraphs.
  std::string (*manual)() = nullptr;
  /// The batch option it spells, or null for one of the command line's own.
  const BatchOption* batchOption = nullptr;
  /// The value it stands for as a spelling of a batch option without an argument.
  std::string_view fixedValue = {};
  /// For one of the command line's own: takes it, with its value if it has one, into
  /// `options`; or says why the value cannot be used.
  std::optional<std::string> (*take)(Options& options, std::string_view value) = nullptr;
};

/// Every option, in the order --help lists them.
std::span<const OptionSpec> commandLineOptions();

/// "`names` needs `needed`", or "need" after several names: the sentences of --help and the
/// manual page that tell which options need others.
std::string needsSentence(std::span<const std::string_view> names, std::string_view needed);

/// The text of --help.
std::string helpText();

/// The text of --version.
std::string versionText();

}  // namespace vorlix
