#include "generator/uuid.h"

namespace vorlix {
namespace {

// The `count` hexadecimal digits of the low bits of `bits`, most significant first.
char* putHex(char* to, std::uint64_t bits, int count) {
  constexpr char digits[] = "0123456789abcdef";
  for (int at = count - 1; at >= 0; --at) *to++ = digits[(bits >> (4 * at)) & 0xf];
  return to;
}

}  // namespace

char* putUuid(char* to, const Uuid& uuid) {
  to = putHex(to, uuid.high >> 32, 8);
  *to++ = '-';
  to = putHex(to, uuid.high >> 16, 4);
  *to++ = '-';
  to = putHex(to, uuid.high, 4);
  *to++ = '-';
  to = putHex(to, uuid.low >> 48, 4);
  *to++ = '-';
  return putHex(to, uuid.low, 12);
}

}  // namespace vorlix
