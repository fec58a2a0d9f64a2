#pragma once

// File descriptors for tests, kept in memory so that no test touches the disk.

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace vorlix {

/// An owned file descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

/// A file in memory holding `contents`, positioned at its start.
inline Descriptor memoryFile(std::string_view contents = {}) {
  Descriptor file(::memfd_create("vorlix-test", 0));
  std::string_view left = contents;
  while (!left.empty()) {
    const ssize_t written = ::write(file.get(), left.data(), left.size());
    if (written <= 0) break;
    left.remove_prefix(static_cast<std::size_t>(written));
  }
  ::lseek(file.get(), 0, SEEK_SET);
  return file;
}

/// Everything in the file from its start.
inline std::string contentsOf(const Descriptor& file) {
  std::string contents;
  char buffer[4096];
  ::lseek(file.get(), 0, SEEK_SET);
  for (ssize_t got; (got = ::read(file.get(), buffer, sizeof buffer)) > 0;) {
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  return contents;
}

/// Both ends of a pipe.
struct Pipe {
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
      readEnd.reset(fds[0]);
      writeEnd.reset(fds[1]);
    }
  }
  Descriptor readEnd;
  Descriptor writeEnd;
};

}  // namespace vorlix
