#pragma once

// A pseudo-terminal for tests: the program's side (the slave) behaves like a real terminal, and
// the test plays the user at the master.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include "console/test_descriptors.h"

namespace vorlix {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_.reset(::posix_openpt(O_RDWR | O_NOCTTY));
    if (master_.get() < 0 || ::grantpt(master_.get()) != 0 || ::unlockpt(master_.get()) != 0) {
      return;
    }
    slave_.reset(::open(::ptsname(master_.get()), O_RDWR | O_NOCTTY));
    resize(25, 80);
  }

  bool ok() const { return slave_.get() >= 0; }
  int slave() const { return slave_.get(); }
  int master() const { return master_.get(); }

  /// Types `bytes` as the user would.
  void type(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(master_.get(), bytes.data(), bytes.size());
      if (written <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  /// What the program has written to the terminal, waiting up to `wait` for the first byte.
  std::string output(std::chrono::milliseconds wait = std::chrono::milliseconds(200)) {
    std::string bytes;
    pollfd readable{master_.get(), POLLIN, 0};
    int timeout = static_cast<int>(wait.count());
    while (::poll(&readable, 1, timeout) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(master_.get(), buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
      timeout = 20;  // what follows comes at once
    }
    return bytes;
  }

  void resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_.get(), TIOCSWINSZ, &size);
  }

  termios modes() const {
    termios modes{};
    ::tcgetattr(slave_.get(), &modes);
    return modes;
  }

  /// The user hangs up: the terminal's program side reads the end of its input.
  void hangUp() { master_.reset(); }

 private:
  Descriptor master_;
  Descriptor slave_;
};

/// Whether two sets of terminal modes are the same in every flag and control character.
inline bool sameModes(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag) {
    return false;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

}  // namespace vorlix
