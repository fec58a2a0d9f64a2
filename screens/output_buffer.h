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
    const std::size_t size = bytes.size();
    if (size > capacity - used_) return appendInPieces(bytes);
    char* to = bytes_.data() + used_;
    const char* from = bytes.data();
    // Most pieces are a few bytes long: copied in two overlapping words rather than through a
    // call of memcpy, which costs more than the copy itself.
    if (size >= 8 && size <= 16) {
      copyWord<8>(to, from);
      copyWord<8>(to + size - 8, from + size - 8);
    } else if (size >= 4 && size < 8) {
      copyWord<4>(to, from);
      copyWord<4>(to + size - 4, from + size - 4);
    } else if (size < 4) {
      for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
    } else {
      std::memcpy(to, from, size);
    }
    used_ += size;
  }
  void append(char byte) {
    if (used_ == capacity) flush();
    bytes_[used_++] = byte;
  }

  /// Bytes waiting to be written.
  std::size_t pending() const { return used_; }

  /// Writes what is waiting. Throws FatalError("cannot write output: <reason>") when it cannot.
  void flush();

 private:
  template <std::size_t N>
  static void copyWord(char* to, const char* from) {
    std::array<char, N> word;
    std::memcpy(word.data(), from, N);
    std::memcpy(to, word.data(), N);
  }

  void appendInPieces(std::string_view bytes);

  int fd_;
  std::size_t used_ = 0;
  std::array<char, capacity> bytes_;
};

}  // namespace vorlix
