#include "console/terminal_device.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "base/descriptor_io.h"
#include "base/errors.h"
#include "console/control_sequences.h"

namespace vorlix {
namespace {

constexpr std::chrono::milliseconds waitForever{-1};

/// Whether the terminal `fd` is lost to the program for good: it has hung up (poll says POLLHUP),
/// or another process group has it in front while the kernel answers this one with EIO rather
/// than a stop, as it does a background group that no shell is left to bring to the front.
bool lostForGood(int fd) {
  pollfd state{fd, 0, 0};
  if (::poll(&state, 1, 0) > 0 && (state.revents & POLLHUP) != 0) return true;
  const pid_t foreground = ::tcgetpgrp(fd);
  return foreground > 0 && foreground != ::getpgrp();
}

}  // namespace

TerminalDevice::TerminalDevice(int input, int output) : input_(input), output_(output) {
  try {
    mode_.emplace(input, output);
  } catch (const FatalError& error) {
    if (!takeAsGone(error)) throw;
    return;
  }
  size_ = querySize();
}

TerminalDevice::~TerminalDevice() {
  if (finished_ || gone_) return;
  // Leaving early, on an error: reset the colours so the shell's prompt does not come up red.
  // A failure to write this has nowhere left to be reported.
  tryWriteAll(output_, sequences::leaveScreen);
}

std::optional<Key> TerminalDevice::readKey(const VirtualScreen& screen) {
  if (held_) return std::exchange(held_, std::nullopt);
  for (;;) {
    if (std::optional<Key> key = decoder_.next()) return key;
    if (inputEnded_) return std::nullopt;
    paint(screen);
    if (inputEnded_) continue;  // the terminal has gone
    const std::chrono::milliseconds wait = decoder_.waitForMore().value_or(waitForever);
    switch (waitForInput(input_, wait, mode_->signalMask())) {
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
  if (!mode_->canReturnInput()) {
    // A Ctrl-D that ended the pause could not be taken out of the input at the end without the
    // keys after it: the terminal discards it instead, and it ends no pause.
    try {
      mode_->discardControlD();
    } catch (const FatalError& error) {
      if (!takeAsGone(error)) throw;
      return;
    }
  }
  paint(screen);
  if (inputEnded_) return;  // the terminal has gone
  waitForInputUntil(
      input_, std::chrono::steady_clock::now() + duration,
      [&] {
        paint(screen);
        return !inputEnded_;
      },
      mode_->signalMask());
}

void TerminalDevice::finish(const VirtualScreen& screen) {
  try {
    while (!gone_) {
      if (screen.isBlank()) {
        // One clear in the terminal's own colours shows the blank screen; painting it first in
        // the program's colours would only be cleared again. It too waits for the foreground.
        mode_->resumeIfContinued();
        if (send(sequences::leaveBlank)) break;
      } else {
        paint(screen);
        if (!gone_ && send(sequences::leaveScreen)) break;
      }
    }
    // What has been typed and not read, the key that ended the pause among it, stays for the
    // shell but Ctrl-D. (Where keys cannot be put back, the terminal has discarded Ctrl-D since
    // the pause began.)
    if (!inputEnded_ && mode_->canReturnInput()) mode_->dropWaitingControlD();
  } catch (const FatalError& error) {
    if (!takeAsGone(error)) throw;
  }
  finished_ = true;
}

void TerminalDevice::paint(const VirtualScreen& screen) {
  if (gone_) return;
  try {
    for (;;) {
      if (mode_->resumeIfContinued()) renderer_.invalidate();
      if (mode_->takeResized()) size_ = querySize();
      if (send(renderer_.render(screen, size_))) return;
    }
  } catch (const FatalError& error) {
    if (!takeAsGone(error)) throw;
  }
}

bool TerminalDevice::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A stop may land anywhere, in a write that a terminal which does not read holds up too:
    // continued, that write ends early, and this look before every write keeps the rest of
    // the paint from going out over whatever the terminal shows now. Only a stop that lands
    // between the look and the write lets that one write out.
    if (mode_->continuePending()) return false;
    writeSome(output_, bytes);
  }
  return true;
}

void TerminalDevice::readInput() {
  // One byte at a time: what the program has not yet asked for stays in the terminal's queue,
  // so a key typed ahead of the end is left for the shell, as a key pressed in the pause is.
  unsigned char byte = 0;
  const ssize_t got = ::read(input_, &byte, 1);
  if (got > 0) {
    decoder_.feed(byte);
    return;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (got < 0 && errno != EIO) {
    throw FatalError(std::string("cannot read input: ") + std::system_category().message(errno));
  }
  // The terminal hung up: read gives 0 after a hang-up, and EIO once the other side of a
  // pseudo-terminal has closed (or to a background group no shell is left to bring to the
  // front). Nothing more will be typed.
  inputEnded_ = true;
  decoder_.expire();
}

bool TerminalDevice::takeAsGone(const FatalError& error) {
  if (error.cause() != EIO || !(lostForGood(input_) || lostForGood(output_))) return false;
  gone_ = true;
  inputEnded_ = true;
  decoder_.expire();
  return true;
}

TerminalSize TerminalDevice::querySize() const {
  winsize size{};
  if (::ioctl(output_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return TerminalSize{};  // unknown: assume the screen's own 80x25
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

}  // namespace vorlix
