#pragma once

// The card numbers of the us data set: 16 digits under a network's leading digits, one for
// each identity of a seed and never the same twice among a seed's first 1.5 * 10^14, and every
// one failing the Luhn check, which every issued card passes, so none is anyone's.

#include <cstddef>
#include <cstdint>

namespace vorlix {

/// How many different card numbers there are: Visa's, "4" and 14 digits (10^14 of them), and
/// then Mastercard's, "51" to "55" and 13 digits (5 * 10^13), each closed by a wrong check digit.
inline constexpr std::uint64_t cardSpace = 150'000'000'000'000;

/// The card number, as 16 digits, that card index `index` (below cardSpace) stands for: Visa's
/// first, then Mastercard's, in order, each with the check digit one above the right one.
std::uint64_t cardNumberOfIndex(std::uint64_t index);

/// A permutation of 0 .. cardSpace - 1 keyed by `seed`: a four-round Feistel network over the
/// space as a product of two counts, 10^7 by 1.5 * 10^7, so that no value falls outside it.
std::uint64_t permutedCardIndex(std::uint64_t seed, std::uint64_t index);

/// The card number of identity `ordinal` of `seed`: that of the permuted index of
/// (ordinal - 1) mod cardSpace. Unique among any cardSpace consecutive ordinals of a seed;
/// after that the numbers come round again, in the same order.
std::uint64_t cardNumberAt(std::uint64_t seed, std::uint64_t ordinal);

/// Whether the 16 digits of `number` pass the Luhn check (ISO/IEC 7812).
bool passesLuhn(std::uint64_t number);

/// The bytes of a card number as written: four groups of four digits with a blank between.
inline constexpr std::size_t cardNumberTextSize = 19;

/// Writes the 16 digits of `number` (below 10^16) at `to` in groups of four, "4123 4567 8901
/// 2345", leading zeros kept; returns the end.
char* putCardNumber(char* to, std::uint64_t number);

}  // namespace vorlix
