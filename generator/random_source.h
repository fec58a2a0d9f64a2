#pragma once

#include <array>
#include <cstdint>

namespace vorlix {

/// A uniform pseudo-random source: the xoshiro256** generator of Blackman and
/// Vigna, with splitmix64 mixing to fold clock readings into its state.
class RandomSource {
 public:
  /// Starts from a fixed state, the splitmix64 expansion of the seed
  /// 0x7ff8000000000000, so the draws of a run depend only on the readings
  /// passed to `reseed`.
  RandomSource();

  /// Folds a clock reading into the state, word by word through a bijective
  /// mix, so the state left by earlier draws survives: reseeding with an
  /// unchanged reading after some draws does not restart the earlier sequence,
  /// and a second reseed with the same reading does not undo the first.
  void reseed(double reading);

  /// The next real, uniformly distributed with 0 <= u < 1, with 53 random bits.
  double nextUniform();

 private:
  std::uint64_t next();

  std::array<std::uint64_t, 4> state_;
};

/// Maps 64 random bits to a real in [0, 1) by their top 53 bits; the largest
/// result is 1 - 2^-53.
double unitFromBits(std::uint64_t bits);

/// floor(u * span) + base. Preconditions: 0 <= u < 1, span >= 1, and the result
/// fits in 16 bits. Double precision keeps floor(u * span) below span.
std::int16_t wholeFromUniform(double u, int span, int base);

/// Draws a whole number in base .. base + span - 1, each value equally likely.
std::int16_t drawWhole(RandomSource& source, int span, int base);

}  // namespace vorlix
