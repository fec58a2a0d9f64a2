#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace vorlix {

/// Maps 64 random bits to a real in [0, 1) by their top 53 bits; the largest
/// result is 1 - 2^-53.
inline double unitFromBits(std::uint64_t bits) {
  // The top 53 bits are below 2^53, so as a signed number they are the same value, which one
  // instruction converts exactly; the conversion of an unsigned 64-bit number takes a test and
  // a few more, at every draw.
  return static_cast<double>(static_cast<std::int64_t>(bits >> 11)) * 0x1.0p-53;
}

namespace random_source_detail {

inline constexpr std::uint64_t goldenGamma = 0x9e3779b97f4a7c15;

// The splitmix64 output function: a bijection on 64-bit words with full
// avalanche, so nearby inputs give unrelated words.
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

// The start of a source made without a seed, and the state put in place of the
// all-zero one: the expansion of the bits of a quiet NaN.
inline constexpr std::array<std::uint64_t, 4> initialState = expandSeed(0x7ff8000000000000);

}  // namespace random_source_detail

/// The interactive program's uniform pseudo-random source without a seed: the
/// xoshiro256** generator of Blackman and Vigna, with splitmix64 mixing to fold
/// clock readings into its state. A seeded identity draws from IdentitySource.
/// Every step is integer arithmetic or an exact conversion, so a given start and
/// the same readings give the same draws on every machine and build.
class RandomSource {
 public:
  /// Starts from a fixed state, the splitmix64 expansion of the seed
  /// 0x7ff8000000000000, so the draws of a run depend only on the readings
  /// passed to `reseed`.
  RandomSource();

  /// Starts from 256 bits of the operating system's entropy (getrandom), so two
  /// runs never share a start. Throws std::system_error when the system cannot
  /// supply them: a run that was promised a start of its own then does not
  /// quietly fall back to one that another run may share.
  static RandomSource fromEntropy();

  /// A seed of 64 bits of the operating system's entropy, as fromEntropy reads it.
  static std::uint64_t entropySeed();

  /// Folds a reading into the state, word by word through a bijective mix, so
  /// the state left by earlier draws survives: reseeding with an unchanged
  /// reading after some draws does not restart the earlier sequence, and a
  /// second reseed with the same reading does not undo the first.
  void reseed(double reading) {
    using namespace random_source_detail;
    // Each word is XOR-ed with a key of its own, the reading's bits plus a
    // multiple of the golden gamma as splitmix64 counts, and then mixed: XOR-ing
    // alone would let a second reseed with the same reading cancel the first.
    // The mix is a bijection, so different earlier states stay different, and
    // the four words do not wait for one another, so their mixes overlap.
    const auto bits = std::bit_cast<std::uint64_t>(reading);
    for (std::size_t i = 0; i < state_.size(); ++i) {
      state_[i] = mix64(state_[i] ^ (bits + (i + 1) * goldenGamma));
    }
    // xoshiro256** stays at zero forever from the all-zero state.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_ = initialState;
  }

  /// The next real, uniformly distributed with 0 <= u < 1, with 53 random bits.
  double nextUniform() { return unitFromBits(next()); }

 private:
  using State = std::array<std::uint64_t, 4>;

  explicit RandomSource(const State& state) : state_(state) {
    // xoshiro256** stays at zero forever from the all-zero state.
    if (state_ == State{}) state_ = random_source_detail::initialState;
  }

  std::uint64_t next() {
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

  State state_;
};

/// The random source of one identity of a seed, which depends on the seed and the identity's
/// ordinal alone, so that any identity is made on its own, as cheaply for the 10^18th as for
/// the first: a stream of the splitmix64 generator of Steele, Lea and Flood, started at
/// mix64(mix64(seed) + ordinal * goldenGamma), the ordinal-th word of a splitmix64 stream whose
/// own start is the seed mixed. For one seed, different ordinals start from different words
/// (the golden gamma is odd, so ordinal * goldenGamma differs for every ordinal modulo 2^64, and
/// mix64 is a bijection), and the mixes leave the streams of nearby ordinals and seeds
/// unrelated.
///
/// It is counter-based: draw i is mix64(start + i * goldenGamma), what splitmix64 gives at its
/// i-th step, so any draw is made without the ones before it, and an identity whose fields are
/// not all written makes only the draws that the written ones need.
class IdentitySource {
 public:
  IdentitySource(std::uint64_t seed, std::uint64_t ordinal)
      : start_(random_source_detail::mix64(random_source_detail::mix64(seed) +
                                           ordinal * random_source_detail::goldenGamma)) {}

  /// The 64 bits of draw `i`, counted from 1.
  std::uint64_t bits(std::uint64_t i) const {
    return random_source_detail::mix64(start_ + i * random_source_detail::goldenGamma);
  }

  /// Draw `i`, counted from 1, as a real uniformly distributed with 0 <= u < 1, with 53 random
  /// bits.
  double uniform(std::uint64_t i) const { return unitFromBits(bits(i)); }

 private:
  std::uint64_t start_;
};

/// floor(u * span) + base. Preconditions: 0 <= u < 1, span >= 1, and the result
/// fits in 16 bits. Double precision keeps floor(u * span) below span.
inline std::int16_t wholeFromUniform(double u, int span, int base) {
  assert(u >= 0.0 && u < 1.0);
  assert(span >= 1);
  // The product is never negative, so the conversion's truncation is the floor,
  // without the call to floor() that a build for plain x86-64 would make.
  const int whole = static_cast<int>(u * span) + base;
  assert(whole >= std::numeric_limits<std::int16_t>::min() &&
         whole <= std::numeric_limits<std::int16_t>::max());
  return static_cast<std::int16_t>(whole);
}

/// Draws a whole number in base .. base + span - 1, each value equally likely,
/// from any source with RandomSource's nextUniform.
template <typename Source>
std::int16_t drawWhole(Source& source, int span, int base) {
  return wholeFromUniform(source.nextUniform(), span, base);
}

}  // namespace vorlix
