#include "generator/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace vorlix {
namespace {

constexpr std::uint64_t goldenGamma = 0x9e3779b97f4a7c15;

// The splitmix64 output function: a bijection on 64-bit words with full
// avalanche, so nearby readings give unrelated words.
constexpr std::uint64_t mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

// The first four outputs of splitmix64 started at `seed`. The four inputs
// differ and the mix is a bijection, so at most one word is zero: the state is
// never all zero, from which xoshiro256** would stay at zero.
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
// clock reading or record ordinal is, keeps every reading from zeroing the fresh
// state.
constexpr std::uint64_t initialSeed = 0x7ff8000000000000;
constexpr std::array<std::uint64_t, 4> initialState = expandSeed(initialSeed);

}  // namespace

RandomSource::RandomSource() : state_(initialState) {}

RandomSource::RandomSource(std::uint64_t seed) : state_(expandSeed(seed)) {}

RandomSource::RandomSource(const State& state) : state_(state) {
  if (state_ == State{}) state_ = initialState;
}

RandomSource RandomSource::fromEntropy() {
  State state{};
  auto* bytes = reinterpret_cast<unsigned char*>(state.data());
  std::size_t filled = 0;
  while (filled < sizeof state) {
    // A read this small is served whole once the pool is ready, but a signal
    // can still cut it short or interrupt it.
    const ssize_t got = ::getrandom(bytes + filled, sizeof state - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot read the system's entropy");
    }
    filled += static_cast<std::size_t>(got);
  }
  return RandomSource(state);
}

void RandomSource::reseed(double reading) {
  // XOR-ing the reading's expansion in alone would let a second reseed with the
  // same reading cancel the first, so each word is mixed after the XOR. The mix
  // is a bijection, so different earlier states stay different after a reseed.
  const std::array<std::uint64_t, 4> keys = expandSeed(std::bit_cast<std::uint64_t>(reading));
  for (std::size_t i = 0; i < state_.size(); ++i) state_[i] = mix64(state_[i] ^ keys[i]);
  // xoshiro256** stays at zero forever from the all-zero state.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_ = initialState;
}

}  // namespace vorlix
