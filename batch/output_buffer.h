#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace vorlix {

/// Bytes on their way to a file descriptor, gathered in a buffer of fixed size and written a
/// full buffer at a time, so a batch of any length writes through the same memory.
class OutputBuffer {
 public:
  static constexpr std::size_t capacity = 64 * 1024;

  explicit OutputBuffer(int fd) : fd_(fd) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void append(std::string_view bytes) {
    if (bytes.size() > capacity - used_) return appendInPieces(bytes);
    std::memcpy(bytes_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  void append(char byte) {
    if (used_ == capacity) flush();
    bytes_[used_++] = byte;
  }

  /// Room for at most `size` bytes (at most `capacity`) written in place at the pointer it
  /// returns, which commit() then takes in up to the end of what was written.
  char* reserve(std::size_t size) {
    if (size > capacity - used_) flush();
    return bytes_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - bytes_.data()); }

  /// Bytes waiting to be written.
  std::size_t pending() const { return used_; }

  /// Writes what is waiting. Throws FatalError("cannot write output: <reason>") when it cannot.
  void flush();

 private:
  void appendInPieces(std::string_view bytes);

  int fd_;
  std::size_t used_ = 0;
  std::array<char, capacity> bytes_;
};

}  // namespace vorlix
