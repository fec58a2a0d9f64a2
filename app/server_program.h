#pragma once

// Where `vorlix --serve` finds the server, vorlix-serve: beside the running program, as the
// build tree has them, or where an install puts it, in the libexec directory that the bin
// directory's relative path VORLIX_SERVER_DIRECTORY leads to ("../libexec/vorlix").

#include <string>
#include <string_view>

namespace vorlix {

/// The server's file name.
inline constexpr std::string_view serverProgramName = "vorlix-serve";

/// The path of the server beside `program`, the path of the running program: the first of
/// `program`'s directory and `relativeDirectory` under it that holds an executable of that
/// name, or else the one under `relativeDirectory`, which an error then names.
std::string serverProgramBeside(std::string_view program, std::string_view relativeDirectory);

/// The path of the server beside the running program (/proc/self/exe).
std::string serverProgram();

}  // namespace vorlix
