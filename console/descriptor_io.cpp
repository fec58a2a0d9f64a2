#include "console/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "console/errors.h"

namespace vorlix {

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Whatever poll says, the next write tells whether the descriptor can take more.
      pollfd waiting{fd, POLLOUT, 0};
      static_cast<void>(::poll(&waiting, 1, -1));
    } else if (errno != EINTR) {
      throw FatalError(std::string("cannot write output: ") + std::strerror(errno));
    }
  }
}

WaitResult waitForInput(int fd, std::chrono::milliseconds timeout) {
  pollfd waiting{fd, POLLIN, 0};
  const int timeoutMs = timeout.count() < 0 ? -1 : static_cast<int>(timeout.count());
  const int ready = ::poll(&waiting, 1, timeoutMs);
  if (ready > 0) return WaitResult::ready;
  if (ready == 0) return WaitResult::timedOut;
  // A descriptor poll cannot wait on has nothing to wait for: the read that follows will tell.
  return errno == EINTR ? WaitResult::interrupted : WaitResult::ready;
}

}  // namespace vorlix
