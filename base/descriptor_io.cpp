/*
 * Sends bytes out through write and waits for input through ppoll. Every write ends in writeSome,
 * which shortens the caller's view by what was taken, so that calling it again resumes where it
 * stopped. Only tryWriteAll turns the FatalError into a result.
 */
#include "base/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "base/errors.h"

namespace vorlix {

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) writeSome(fd, bytes);
}

bool tryWriteAll(int fd, std::string_view bytes) {
  try {
    writeAll(fd, bytes);
    return true;
  } catch (const FatalError&) {
    return false;
  }
}

bool writeSome(int fd, std::string_view& bytes) {
  for (;;) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      return true;
    }
    // Nothing was taken and `bytes` is unchanged: writeAll just calls again, another caller can
    // act on the signal first.
    if (errno == EINTR) return false;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      // Saved first, as building the message may change errno.
      const int cause = errno;
      throw FatalError(std::string("cannot write output: ") + std::system_category().message(cause),
                       cause);
    }
    // Whatever poll says, the next write tells whether the descriptor can take more.
    pollfd waiting{fd, POLLOUT, 0};
    if (::poll(&waiting, 1, -1) < 0 && errno == EINTR) return false;
  }
}

WaitResult waitForInput(int fd, std::chrono::milliseconds timeout, const sigset_t* signalMask) {
  pollfd waiting{fd, POLLIN, 0};
  timespec limit{};
  // Left null by a negative timeout, which ppoll takes as no limit.
  const timespec* limitOrNone = nullptr;
  if (timeout.count() >= 0) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    limit.tv_sec = static_cast<time_t>(seconds.count());
    // The rest under a second: 1500 ms gives 1 s and 500000000 ns.
    limit.tv_nsec = static_cast<long>(std::chrono::nanoseconds(timeout - seconds).count());
    limitOrNone = &limit;
  }
  const int ready = ::ppoll(&waiting, 1, limitOrNone, signalMask);
  if (ready > 0) return WaitResult::ready;
  if (ready == 0) return WaitResult::timedOut;
  // A descriptor poll cannot wait on has nothing to wait for: the read that follows will tell.
  return errno == EINTR ? WaitResult::interrupted : WaitResult::ready;
}

}  // namespace vorlix
