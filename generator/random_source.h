#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>

namespace vorlix {

/// Maps 64 random bits to a real in [0, 1) by their top 53 bits; the largest
/// result is 1 - 2^-53.
inline double unitFromBits(std::uint64_t bits) {
  return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

/// A uniform pseudo-random source: the xoshiro256** generator of Blackman and
/// Vigna, with splitmix64 mixing to fold seeds and clock readings into its state.
/// Every step is integer arithmetic or an exact conversion, so a given start and
/// the same readings give the same draws on every machine and build.
class RandomSource {
 public:
  /// Starts from a fixed state, the splitmix64 expansion of the seed
  /// 0x7ff8000000000000, so the draws of a run depend only on the readings
  /// passed to `reseed`.
  RandomSource();

  /// Starts from the splitmix64 expansion of `seed`: each seed gives its own
  /// sequence, the same on every run.
  explicit RandomSource(std::uint64_t seed);

  /// Starts from 256 bits of the operating system's entropy (getrandom), so two
  /// runs never share a start. Throws std::system_error when the system cannot
  /// supply them: a run that was promised a start of its own then does not
  /// quietly fall back to one that another run may share.
  static RandomSource fromEntropy();

  /// Folds a reading into the state, word by word through a bijective mix, so
  /// the state left by earlier draws survives: reseeding with an unchanged
  /// reading after some draws does not restart the earlier sequence, and a
  /// second reseed with the same reading does not undo the first.
  void reseed(double reading);

  /// The next real, uniformly distributed with 0 <= u < 1, with 53 random bits.
  double nextUniform() { return unitFromBits(next()); }

 private:
  using State = std::array<std::uint64_t, 4>;

  explicit RandomSource(const State& state);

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
