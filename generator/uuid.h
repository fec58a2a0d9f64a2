#pragma once

// An identity's UUID: the layout of RFC 9562's version 4, its 122 free bits from two draws of
// the identity, so the same seed and ordinal always give the same UUID.

#include <cstddef>
#include <cstdint>

namespace vorlix {

/// 128 bits, `high` the first 8 bytes as written.
struct Uuid {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  friend bool operator==(const Uuid&, const Uuid&) = default;
};

/// The version-4 UUID made of two 64-bit draws: the version nibble (bits 48 to 51 of the
/// UUID) set to 4 and the variant (its bits 64 and 65) to binary 10, the rest as drawn.
constexpr Uuid uuidFromBits(std::uint64_t high, std::uint64_t low) {
  return {(high & ~std::uint64_t{0xf000}) | 0x4000,
          (low & ~(std::uint64_t{3} << 62)) | (std::uint64_t{2} << 62)};
}

/// The bytes of a UUID as written: 8-4-4-4-12 hexadecimal digits.
inline constexpr std::size_t uuidTextSize = 36;

/// Writes `uuid` at `to` in lower case, "xxxxxxxx-xxxx-4xxx-Vxxx-xxxxxxxxxxxx"; returns the end.
char* putUuid(char* to, const Uuid& uuid);

}  // namespace vorlix
