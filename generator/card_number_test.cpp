#include "generator/card_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlix {
namespace {

std::string textOf(std::uint64_t number) {
  std::string text(cardNumberTextSize, '?');
  EXPECT_EQ(putCardNumber(text.data(), number), text.data() + text.size());
  return text;
}

TEST(CardNumberTest, TheEndsOfEachNetworksRunHaveTheirDigitsAndAWrongCheckDigit) {
  // The right check digits, worked by hand: 4000 0000 0000 0002 and 5100 0000 0000 0008 are
  // the networks' well-known test numbers; each card here has the digit one above.
  struct Case {
    std::uint64_t index;
    std::string card;
  };
  const Case cases[] = {
      {0, "4000 0000 0000 0003"},
      {100'000'000'000'000 - 1, "4999 9999 9999 9997"},
      {100'000'000'000'000, "5100 0000 0000 0009"},
      {110'000'000'000'000, "5200 0000 0000 0008"},
      {cardSpace - 1, "5599 9999 9999 9998"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(textOf(cardNumberOfIndex(c.index)), c.card);
  }
}

TEST(CardNumberTest, TheLuhnCheckPassesRealNumbersAndFailsOthers) {
  struct Case {
    std::uint64_t number;
    bool passes;
  };
  const Case cases[] = {
      {4111111111111111, true},  {5555555555554444, true},  {4000000000000002, true},
      {5100000000000008, true},  {4111111111111112, false}, {5555555555554440, false},
      {4000000000000003, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(passesLuhn(c.number), c.passes);
  }
}

TEST(CardNumberTest, NumbersAreWrittenInFoursWithTheirLeadingZeros) {
  struct Case {
    std::uint64_t number;
    std::string text;
  };
  const Case cases[] = {
      {4000000000000003, "4000 0000 0000 0003"},
      {44348743991753, "0044 3487 4399 1753"},
      {9999999999999999, "9999 9999 9999 9999"},
      {0, "0000 0000 0000 0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(textOf(c.number), c.text);
}

// The first two million identities of a few seeds: all different, none passing the Luhn
// check, each under Visa's 4 or Mastercard's 51 to 55, in about the networks' shares of the
// space (two thirds Visa).
TEST(CardNumberTest, ASeedsCardsAreUniqueAndFailTheLuhnCheckUnderTheNetworksDigits) {
  constexpr std::uint64_t count = 2'000'000;
  for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, ~std::uint64_t{0}}) {
    SCOPED_TRACE(seed);
    std::vector<std::uint64_t> cards;
    cards.reserve(count);
    std::uint64_t visa = 0;
    for (std::uint64_t ordinal = 1; ordinal <= count; ++ordinal) {
      const std::uint64_t card = cardNumberAt(seed, ordinal);
      const std::uint64_t lead = card / 100'000'000'000'000;
      ASSERT_TRUE(card / 1'000'000'000'000'000 == 4 || (lead >= 51 && lead <= 55)) << card;
      ASSERT_FALSE(passesLuhn(card)) << card;
      visa += card / 1'000'000'000'000'000 == 4;
      cards.push_back(card);
    }
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(std::adjacent_find(cards.begin(), cards.end()), cards.end());
    EXPECT_NEAR(static_cast<double>(visa) / count, 2.0 / 3.0, 0.002);
  }
}

TEST(CardNumberTest, TheCardsComeRoundAgainAfterTheSpaceAndDependOnTheSeed) {
  for (const std::uint64_t ordinal : {std::uint64_t{1}, std::uint64_t{12345}}) {
    EXPECT_EQ(cardNumberAt(7, ordinal + cardSpace), cardNumberAt(7, ordinal));
    EXPECT_NE(cardNumberAt(7, ordinal), cardNumberAt(8, ordinal));
  }
  // The permutation moves nearby indexes far apart.
  EXPECT_NE(permutedCardIndex(7, 0) + 1, permutedCardIndex(7, 1));
}

}  // namespace
}  // namespace vorlix
