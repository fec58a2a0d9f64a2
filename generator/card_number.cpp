#include "generator/card_number.h"

#include <array>
#include <cassert>

#include "generator/random_source.h"

namespace vorlix {
namespace {

constexpr std::uint64_t visaCount = 100'000'000'000'000;       // "4" and 14 digits
constexpr std::uint64_t mastercardBlock = 10'000'000'000'000;  // "5n" and 13 digits
static_assert(visaCount + 5 * mastercardBlock == cardSpace);

// The network's two halves: the index is high * lowCount + low, high below highCount and low
// below lowCount, whose product is the space, so the network permutes the space itself and
// needs no walking back into it.
constexpr std::uint64_t highCount = 10'000'000;
constexpr std::uint64_t lowCount = 15'000'000;
static_assert(highCount * lowCount == cardSpace);

// A digit's part in the Luhn sum at a doubled position: twice it, less 9 when that has two
// digits.
constexpr unsigned doubledDigit(unsigned digit) {
  return digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
}

// The Luhn sum of two digits "ab" whose b stands at a doubled position, for every ab from 00
// to 99: taking the digits two at a time halves the divisions, which are most of the check's
// time (measured in a benchmark of cardNumberAt: 38 ns a card one digit at a time, 24 two at
// a time).
constexpr std::array<std::uint8_t, 100> pairSums = [] {
  std::array<std::uint8_t, 100> sums{};
  for (unsigned pair = 0; pair < 100; ++pair) {
    sums[pair] = static_cast<std::uint8_t>(doubledDigit(pair % 10) + pair / 10);
  }
  return sums;
}();

// The Luhn sum of the digits of `digits` (at most 8), taken in pairs from its last digit, which
// stands at a doubled position.
unsigned luhnSum(std::uint32_t digits) {
  unsigned sum = 0;
  for (int pair = 0; pair < 4; ++pair, digits /= 100) sum += pairSums[digits % 100];
  return sum;
}

// The check digit that makes the 15 digits of `prefix` and it pass the Luhn check. The prefix's
// last digit stands second from the right of the whole, so it is doubled, and so is the last of
// its first 7 digits, as 8 digits stand after them.
unsigned luhnDigitFor(std::uint64_t prefix) {
  const unsigned sum = luhnSum(static_cast<std::uint32_t>(prefix % 100'000'000)) +
                       luhnSum(static_cast<std::uint32_t>(prefix / 100'000'000));
  return (10 - sum % 10) % 10;
}

// A round's key-dependent value of a half: the half, keyed, through a multiplicative hash whose
// top 32 bits are taken. Any such function makes the network a bijection; this one mixes
// enough that nearby indexes land far apart.
std::uint64_t roundOf(std::uint64_t half, std::uint64_t key) {
  return ((half ^ key) * 0x9e3779b97f4a7c15) >> 32;
}

// A Feistel network over the two halves, in the way of Black and Rogaway's for a domain that is
// a product (2002): each round adds the round value of one half to the other modulo that
// other's count and swaps them, so the halves take turns at the two counts; after an even
// number of rounds each is back at its own. Each round is undone by subtracting, so the whole
// is a permutation of 0 .. cardSpace - 1.
std::uint64_t feistel(std::uint64_t key, std::uint64_t x) {
  std::uint64_t left = x / lowCount;   // below highCount
  std::uint64_t right = x % lowCount;  // below lowCount
  for (std::uint64_t r = 0; r < 4; ++r) {
    const std::uint64_t modulus = r % 2 == 0 ? highCount : lowCount;
    const std::uint64_t next =
        (left + roundOf(right, key + r * random_source_detail::goldenGamma)) % modulus;
    left = right;
    right = next;
  }
  return left * lowCount + right;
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
  return feistel(random_source_detail::mix64(seed ^ 0x6361726473), index);  // "cards"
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
