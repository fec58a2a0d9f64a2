#include "console/terminal_device.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "console/descriptor_io.h"
#include "console/errors.h"

namespace vorlix {
namespace {

constexpr std::chrono::milliseconds waitForever{-1};

}  // namespace

TerminalDevice::TerminalDevice(int input, int output)
    : input_(input), output_(output), mode_(input, output), size_(querySize()) {}

TerminalDevice::~TerminalDevice() {
  if (finished_) return;
  // Leaving early, on an error: reset the colours so the shell's prompt does not come up red.
  // A failure to write this has nowhere left to be reported.
  try {
    writeAll(output_, "\x1b[0m\r\n");
  } catch (const FatalError&) {
  }
}

std::optional<Key> TerminalDevice::readKey(const VirtualScreen& screen) {
  if (held_) return std::exchange(held_, std::nullopt);
  for (;;) {
    if (std::optional<Key> key = decoder_.next()) return key;
    if (inputEnded_) return std::nullopt;
    paint(screen);
    const auto wait = decoder_.awaitingMore() ? KeyDecoder::escapeWait : waitForever;
    switch (waitForInput(input_, wait)) {
      case WaitResult::ready:
        readInput();
        break;
      case WaitResult::timedOut:
        decoder_.expire();
        break;
      case WaitResult::interrupted:
        break;  // the next paint acts on whatever the signal was
    }
  }
}

void TerminalDevice::pause(const VirtualScreen& screen, std::chrono::milliseconds duration) {
  // A key already typed ends the pause at once and stays for whoever reads next.
  if (!held_) held_ = decoder_.next();
  if (held_ || decoder_.awaitingMore() || inputEnded_) return;
  paint(screen);
  waitForInputUntil(input_, std::chrono::steady_clock::now() + duration, [&] {
    paint(screen);
    return true;
  });
}

void TerminalDevice::finish(const VirtualScreen& screen) {
  if (screen.isBlank()) {
    // One clear in the terminal's own colours shows the blank screen; painting it first in the
    // program's colours would only be cleared again.
    writeAll(output_, "\x1b[0m\x1b[H\x1b[2J");
  } else {
    paint(screen);
    writeAll(output_, "\x1b[0m\r\n");
  }
  finished_ = true;
}

void TerminalDevice::paint(const VirtualScreen& screen) {
  if (mode_.resumeIfContinued()) renderer_.invalidate();
  if (mode_.takeResized()) size_ = querySize();
  const std::string bytes = renderer_.render(screen, size_);
  if (!bytes.empty()) writeAll(output_, bytes);
}

void TerminalDevice::readInput() {
  // One byte at a time: what the program has not yet asked for stays in the terminal's queue,
  // so a key typed ahead of the end is left for the shell, as a key pressed in the pause is.
  unsigned char byte = 0;
  const ssize_t got = ::read(input_, &byte, 1);
  if (got > 0) {
    decoder_.feed(byte);
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal hung up (or is gone): nothing more will be typed.
    inputEnded_ = true;
    decoder_.expire();
  }
}

TerminalSize TerminalDevice::querySize() const {
  winsize size{};
  if (::ioctl(output_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return TerminalSize{};  // unknown: assume the screen's own 80x25
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

}  // namespace vorlix
