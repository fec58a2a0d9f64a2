#pragma once

#include <span>
#include <string>
#include <variant>

#include "batch/batch.h"

namespace vorlix {

/// What the command line asks for.
struct Options {
  enum class Action {
    interactive,  // the menu and its screens
    batch,        // write `batch.layout.count` identities and exit
    help,
    version,
  };
  Action action = Action::interactive;
  /// The batch; its seed is the menu's too.
  BatchOptions batch;
  /// Tell the batch's seed on standard error.
  bool verbose = false;

  friend bool operator==(const Options&, const Options&) = default;
};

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

/// The text of --help.
std::string helpText();

/// The text of --version.
std::string versionText();

}  // namespace vorlix
