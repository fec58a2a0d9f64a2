#include "generator/random_source.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>

namespace vorlix {
namespace {

constexpr std::uint64_t goldenGamma = 0x9e3779b97f4a7c15;

// The splitmix64 output function: a bijection on 64-bit words with full
// avalanche, so nearby clock readings give unrelated words.
constexpr std::uint64_t mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

// The first four outputs of splitmix64 started at `seed`.
constexpr std::array<std::uint64_t, 4> expandSeed(std::uint64_t seed) {
  std::array<std::uint64_t, 4> state{};
  for (std::uint64_t& word : state) {
    seed += goldenGamma;
    word = mix64(seed);
  }
  return state;
}

// Reseeding folds in the same expansion of the reading's bits, and folding in a
// state's own expansion zeroes it. Seeding from the bits of a quiet NaN, which no
// clock reading is, keeps every reading from zeroing the fresh state.
constexpr std::uint64_t initialSeed = 0x7ff8000000000000;
constexpr std::array<std::uint64_t, 4> initialState = expandSeed(initialSeed);

}  // namespace

RandomSource::RandomSource() : state_(initialState) {}

void RandomSource::reseed(double reading) {
  // XOR-ing the reading's expansion in alone would let a second reseed with the
  // same reading cancel the first, so each word is mixed after the XOR. The mix
  // is a bijection, so different earlier states stay different after a reseed.
  const std::array<std::uint64_t, 4> keys = expandSeed(std::bit_cast<std::uint64_t>(reading));
  for (std::size_t i = 0; i < state_.size(); ++i) state_[i] = mix64(state_[i] ^ keys[i]);
  // xoshiro256** stays at zero forever from the all-zero state.
  if (state_ == std::array<std::uint64_t, 4>{}) state_ = initialState;
}

double RandomSource::nextUniform() { return unitFromBits(next()); }

std::uint64_t RandomSource::next() {
  const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t shifted = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= shifted;
  state_[3] = std::rotl(state_[3], 45);
  return result;
}

double unitFromBits(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

std::int16_t wholeFromUniform(double u, int span, int base) {
  assert(u >= 0.0 && u < 1.0);
  assert(span >= 1);
  const int whole = static_cast<int>(std::floor(u * span)) + base;
  assert(whole >= std::numeric_limits<std::int16_t>::min() &&
         whole <= std::numeric_limits<std::int16_t>::max());
  return static_cast<std::int16_t>(whole);
}

std::int16_t drawWhole(RandomSource& source, int span, int base) {
  return wholeFromUniform(source.nextUniform(), span, base);
}

}  // namespace vorlix
