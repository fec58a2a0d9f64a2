#pragma once

#include <cstddef>

namespace vorlix {

/// While it lives, a signal that ends the program (SIGINT, SIGTERM, SIGHUP or SIGQUIT) first
/// takes the progress line that stands on the terminal `fd` off it, as a write error does
/// before its message, and then ends the program as it would have, with the signal's own
/// status. A signal that was ignored stays ignored. There is one terminal line to erase in a
/// program, so at most one of these lives at a time.
class ProgressEraser {
 public:
  explicit ProgressEraser(int fd);
  ~ProgressEraser();
  ProgressEraser(const ProgressEraser&) = delete;
  ProgressEraser& operator=(const ProgressEraser&) = delete;

  /// The line on the terminal is now `length` characters long; 0 when there is none.
  void showing(std::size_t length);
};

}  // namespace vorlix
