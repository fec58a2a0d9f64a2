#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace vorlix {

/// Reads typed lines from a file descriptor that is not a terminal: a pipe, a file, /dev/null.
/// A line ends at '\n' (a '\r' before it is dropped) or at the end of the input; only its first
/// `maxLength` characters are kept.
class LineReader {
 public:
  LineReader(int fd, std::size_t maxLength) : fd_(fd), maxLength_(maxLength) {}

  /// The next line, or nullopt once the input has ended. Blocks until a whole line or the end
  /// has arrived, on a non-blocking descriptor too. A read error throws
  /// FatalError("cannot read input: <reason>").
  std::optional<std::string> next();
  /// Whether next() can return without waiting for more input.
  bool ready() const;
  /// Whether anything is held that next() has not yet returned, or the input has ended: either
  /// way a pause has something to end for.
  bool inputWaitingOrEnded() const { return ended_ || start_ < end_; }
  int fd() const { return fd_; }

 private:
  /// Reads more input into the empty buffer; false at the end of the input.
  bool fill();

  int fd_;
  std::size_t maxLength_;
  std::array<char, 65536> buffer_;
  std::size_t start_ = 0;  // buffer_[start_, end_) is read but not yet returned
  std::size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace vorlix
