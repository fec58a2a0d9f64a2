#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "generator/personal_record.h"

namespace vorlix {

/// How a batch writes each identity.
enum class RecordFormat { text, csv, json };

/// What the command line asks for.
struct Options {
  enum class Action {
    interactive,  // the menu and its screens
    batch,        // write `count` identities and exit
    help,
    version,
  };
  Action action = Action::interactive;
  std::uint64_t count = 0;           ///< 1 .. 2^63-1 in a batch.
  std::optional<FirstNameList> sex;  ///< Not given: drawn for each identity.
  RecordFormat format = RecordFormat::text;
  std::optional<std::uint64_t> seed;  ///< Not given: the system's entropy.

  friend bool operator==(const Options&, const Options&) = default;
};

/// A command line that cannot be used, with the message that says why, worded as GNU getopt
/// words its own ("unrecognized option '--foo'").
struct UsageError {
  std::string message;

  friend bool operator==(const UsageError&, const UsageError&) = default;
};

/// Reads the arguments after the program's name, GNU style: options in any order, "--count=5",
/// "--count 5", "-n5", unambiguous abbreviations of long options, and "--" ending the options.
/// --help and --version win as soon as they are met. Leaves `args` as it was.
std::variant<Options, UsageError> parseCommandLine(std::span<const char* const> args);

/// The text of --help.
std::string_view helpText();

/// The text of --version.
std::string_view versionText();

}  // namespace vorlix
