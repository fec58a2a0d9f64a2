#include "base/progress_eraser.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "base/signals.h"

namespace vorlix {
namespace {

// What the handler needs, set before it is installed: a signal handler sees nothing else.
std::atomic<int> lineFd{-1};
std::atomic<std::size_t> lineLength{0};

constexpr std::array endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, endingSignals.size()> previous{};
std::array<bool, endingSignals.size()> installed{};

// Writes what it can; a terminal that takes nothing more cannot be helped here.
void writeAsMuchAs(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Blanks over the line between carriage returns, as ProgressMeter::finish writes them, with
// write alone, which a signal handler may call; then the signal again, with its default action.
void eraseThenEnd(int signal) {
  const int fd = lineFd.load();
  std::size_t length = lineLength.load();
  if (fd >= 0 && length > 0) {
    static constexpr char blanks[] =
        "                                                                ";
    writeAsMuchAs(fd, "\r", 1);
    while (length > 0) {
      const std::size_t piece = std::min(length, sizeof blanks - 1);
      writeAsMuchAs(fd, blanks, piece);
      length -= piece;
    }
    writeAsMuchAs(fd, "\r", 1);
  }
  raiseWithDefaultAction(signal);
}

}  // namespace

ProgressEraser::ProgressEraser(int fd) {
  lineFd = fd;
  lineLength = 0;
  struct sigaction action {};
  action.sa_handler = eraseThenEnd;
  sigemptyset(&action.sa_mask);
  for (std::size_t at = 0; at < endingSignals.size(); ++at) {
    struct sigaction before {};
    if (::sigaction(endingSignals[at], nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
      continue;
    }
    installed[at] = ::sigaction(endingSignals[at], &action, &previous[at]) == 0;
  }
}

ProgressEraser::~ProgressEraser() {
  for (std::size_t at = 0; at < endingSignals.size(); ++at) {
    if (installed[at]) ::sigaction(endingSignals[at], &previous[at], nullptr);
    installed[at] = false;
  }
  lineFd = -1;
  lineLength = 0;
}

void ProgressEraser::showing(std::size_t length) { lineLength = length; }

}  // namespace vorlix
