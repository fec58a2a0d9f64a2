#pragma once

#include <array>
#include <cstddef>
#include <cstring>

namespace vorlix {

namespace byte_copy_detail {
template <std::size_t N>
inline void copyBlock(char* to, const char* from) {
  std::array<char, N> block;
  std::memcpy(block.data(), from, N);
  std::memcpy(to, block.data(), N);
}
}  // namespace byte_copy_detail

/// memcpy for the short pieces that lines are made of: up to 32 bytes are copied as two
/// overlapping blocks of fixed size, which the compiler does in a few moves, rather than through
/// a call of memcpy, which costs more than such a copy itself.
inline void copyBytes(char* to, const char* from, std::size_t size) {
  using byte_copy_detail::copyBlock;
  if (size >= 16) {
    if (size > 32) {
      std::memcpy(to, from, size);
      return;
    }
    copyBlock<16>(to, from);
    copyBlock<16>(to + size - 16, from + size - 16);
  } else if (size >= 8) {
    copyBlock<8>(to, from);
    copyBlock<8>(to + size - 8, from + size - 8);
  } else if (size >= 4) {
    copyBlock<4>(to, from);
    copyBlock<4>(to + size - 4, from + size - 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  }
}

/// memcpy of a size fixed when the program is built, as 16-byte blocks, the last one overlapping
/// the one before it: a few hundred bytes are copied in straight-line moves, where the compiler
/// would otherwise use `rep movs`, whose start-up costs more than such a copy.
template <std::size_t Size>
inline void copyFixedBytes(char* to, const char* from) {
  static_assert(Size >= 16);
  // Unrolled whole, so it stays a row of moves and is not turned back into a memcpy.
#pragma GCC unroll 64
  for (std::size_t at = 0; at + 16 < Size; at += 16) {
    byte_copy_detail::copyBlock<16>(to + at, from + at);
  }
  byte_copy_detail::copyBlock<16>(to + Size - 16, from + Size - 16);
}

}  // namespace vorlix
