#pragma once

#include <stdexcept>

namespace vorlix {

/// Thrown by Console::readNumber when the input has ended (a pipe ran dry, the terminal hung up,
/// Ctrl-D on an empty line). It unwinds the screens back to the program's entry, which then ends
/// the run normally.
struct InputEnded {};

/// An error that ends the program: its message goes to stderr and the exit status is non-zero.
class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vorlix
