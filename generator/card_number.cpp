#include "generator/card_number.h"

#include <cassert>

#include "generator/random_source.h"

namespace vorlix {
namespace {

constexpr std::uint64_t visaCount = 100'000'000'000'000;       // "4" and 14 digits
constexpr std::uint64_t mastercardBlock = 10'000'000'000'000;  // "5n" and 13 digits
static_assert(visaCount + 5 * mastercardBlock == cardSpace);

constexpr unsigned halfBits = 24;
constexpr std::uint64_t halfMask = (std::uint64_t{1} << halfBits) - 1;
static_assert(cardSpace <= (std::uint64_t{1} << (2 * halfBits)),
              "the Feistel domain holds the space");

// The Luhn sum of the `count` digits of `digits`, the last of them doubled when `doubled`.
unsigned luhnSum(std::uint32_t digits, int count, bool doubled) {
  unsigned sum = 0;
  for (int at = 0; at < count; ++at, digits /= 10, doubled = !doubled) {
    const unsigned digit = digits % 10;
    sum += doubled ? (digit * 2 > 9 ? digit * 2 - 9 : digit * 2) : digit;
  }
  return sum;
}

// The check digit that makes the 15 digits of `prefix` and it pass the Luhn check. The prefix's
// last digit stands second from the right of the whole, so it is doubled; its last 8 digits and
// its first 7 are summed apart, in 32 bits, which takes half the time of 64-bit division.
unsigned luhnDigitFor(std::uint64_t prefix) {
  const unsigned sum = luhnSum(static_cast<std::uint32_t>(prefix % 100'000'000), 8, true) +
                       luhnSum(static_cast<std::uint32_t>(prefix / 100'000'000), 7, true);
  return (10 - sum % 10) % 10;
}

// A round of the network: the half, keyed, through a multiplicative hash whose top 24 bits
// are taken. Any round function makes a Feistel network a bijection; this one mixes enough
// that nearby indexes land far apart.
std::uint64_t roundOf(std::uint64_t half, std::uint64_t key) {
  return ((half ^ key) * 0x9e3779b97f4a7c15) >> (64 - halfBits);
}

std::uint64_t feistel(std::uint64_t key, std::uint64_t x) {
  std::uint64_t left = x >> halfBits;
  std::uint64_t right = x & halfMask;
  for (std::uint64_t r = 0; r < 4; ++r) {
    const std::uint64_t next = left ^ roundOf(right, key + r * random_source_detail::goldenGamma);
    left = right;
    right = next;
  }
  return (left << halfBits) | right;
}

}  // namespace

std::uint64_t cardNumberOfIndex(std::uint64_t index) {
  assert(index < cardSpace);
  std::uint64_t prefix = 0;  // 15 digits
  if (index < visaCount) {
    prefix = 4 * visaCount + index;
  } else {
    const std::uint64_t rest = index - visaCount;
    prefix = (51 + rest / mastercardBlock) * mastercardBlock + rest % mastercardBlock;
  }
  return prefix * 10 + (luhnDigitFor(prefix) + 1) % 10;
}

std::uint64_t permutedCardIndex(std::uint64_t seed, std::uint64_t index) {
  assert(index < cardSpace);
  // The network permutes 0 .. 2^48 - 1; walking it again from a value at or above cardSpace
  // until one falls below keeps it a permutation of 0 .. cardSpace - 1 (cycle-walking).
  const std::uint64_t key = random_source_detail::mix64(seed ^ 0x6361726473);  // "cards"
  std::uint64_t x = feistel(key, index);
  while (x >= cardSpace) x = feistel(key, x);
  return x;
}

std::uint64_t cardNumberAt(std::uint64_t seed, std::uint64_t ordinal) {
  return cardNumberOfIndex(permutedCardIndex(seed, (ordinal - 1) % cardSpace));
}

bool passesLuhn(std::uint64_t number) { return luhnDigitFor(number / 10) == number % 10; }

char* putCardNumber(char* to, std::uint64_t number) {
  char* const start = to;
  to += cardNumberTextSize;
  for (int at = 15; at >= 0; --at) {
    *--to = static_cast<char>('0' + number % 10);
    number /= 10;
    if (at % 4 == 0 && at > 0) *--to = ' ';
  }
  assert(to == start);
  return start + cardNumberTextSize;
}

}  // namespace vorlix
