#include "console/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace vorlix {

void PrintTo(NumberError error, std::ostream* out) { *out << errorMessage(error); }

namespace {

using Result = std::variant<float, NumberError>;

struct Case {
  std::string line;
  Result expected;
};

void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    EXPECT_EQ(parseNumber(c.line), c.expected);
  }
}

TEST(NumberReader, MessagesAreExact) {
  EXPECT_EQ(errorMessage(NumberError::redoFromStart), "Redo from start");
  EXPECT_EQ(errorMessage(NumberError::overflow), "Overflow");
}

TEST(NumberReader, ReadsSignsPointsAndExponents) {
  expectAll({
      {"0", 0.0F},
      {"42", 42.0F},
      {"3.0", 3.0F},
      {"2.5", 2.5F},
      {"0.1", 0.1F},
      {"+7", 7.0F},
      {"-7", -7.0F},
      {".5", 0.5F},
      {"5.", 5.0F},
      {"-.25", -0.25F},
      {"007", 7.0F},
      {"1E2", 100.0F},
      {"1e2", 100.0F},
      {"1D2", 100.0F},
      {"1d2", 100.0F},
      {"1e+2", 100.0F},
      {"2.5e-1", 0.25F},
      {"-1.5D-3", -1.5e-3F},
      {"1e007", 1e7F},
      {"1234.5678e-2", 12.345678F},
      {"16777217", 16777216.0F},  // Rounds to the nearest float, ties to even.
  });
}

TEST(NumberReader, IgnoresBlanksAndTabsAnywhere) {
  expectAll({
      {"", 0.0F},
      {"   ", 0.0F},
      {"\t \t", 0.0F},
      {"  12  ", 12.0F},
      {"\t3\t", 3.0F},
      {"1 2", 12.0F},
      {" - 1 . 5 ", -1.5F},
      {"1 E 2", 100.0F},
      {"1e - 2", 0.01F},
      {"1\t0", 10.0F},
  });
}

TEST(NumberReader, RefusesAnythingButOneNumber) {
  const Result redo = NumberError::redoFromStart;
  expectAll({
      {".", redo},     {"-", redo},         {"+", redo},   {"-.", redo},
      {"E5", redo},    {"1E", redo},        {"1e+", redo}, {"1.5e-", redo},
      {"1,2", redo},   {"1 -2", redo},      {"--1", redo}, {"+-1", redo},
      {"1.2.3", redo}, {"12x", redo},       {"x12", redo}, {"1e5e5", redo},
      {"1e2.5", redo}, {"abc", redo},       {"inf", redo}, {"nan", redo},
      {"0x10", redo},  {"&H10", redo},      {"1#", redo},  {"1!", redo},
      {"1%", redo},    {"1\n", redo},       {"1\r", redo}, {std::string("1\0", 2), redo},
      {"\x01", redo},  {"1\xC2\xA0", redo},  // A no-break space in UTF-8.
      {"\xB5", redo},
  });
}

// One sign at most, before the digits and before the exponent's digits: every pair of signs is
// refused, whichever sign comes first and with a blank between them or not, so "-+6" at the menu
// is taken neither for 6 nor for -6.
TEST(NumberReader, RefusesTwoSignsInEveryOrder) {
  const struct {
    std::string before, after;
  } places[] = {{"", "6"}, {" ", " 6"}, {"", ".5"}, {"1e", "2"}, {"1 D ", " 2"}};
  std::vector<Case> cases;
  for (const std::string pair : {"--", "-+", "+-", "++", "- +", "+ -"}) {
    for (const auto& place : places) {
      cases.push_back({place.before + pair + place.after, NumberError::redoFromStart});
    }
  }
  expectAll(cases);
}

TEST(NumberReader, RefusesNumbersBeyondTheFloatRange) {
  const Result overflow = NumberError::overflow;
  expectAll({
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"-3.4028235e38", -std::numeric_limits<float>::max()},
      {"3.5e38", overflow},
      {"-3.5e38", overflow},
      {"1e39", overflow},
      {"-1e39", overflow},
      {"1e99999999999999999999", overflow},
      {"-1D99999999999999999999999999999999", overflow},
      {"0.0000000001e49", overflow},
      {"1000000000000000000000000000000000000000", overflow},
      // The exponent refusal waits for the whole line: junk still means redo.
      {"1e39x", NumberError::redoFromStart},
  });
}

TEST(NumberReader, ReadsNumbersTooSmallForAFloatAsZero) {
  expectAll({
      {"1e-50", 0.0F},
      {"-1e-50", 0.0F},
      {"7e-46", 0.0F},
      {"1e-99999999999999999999", 0.0F},
      {"0e99999999999999999999", 0.0F},  // Zero stays zero whatever the exponent.
      {"1e-45", std::numeric_limits<float>::denorm_min()},
      {"7.1e-46", std::numeric_limits<float>::denorm_min()},  // Just over half the smallest.
      {"1e-40", 1e-40F},
      {"1000e-41", 1e-38F},
  });
}

TEST(NumberReader, ZeroHasNoSign) {
  for (const char* line : {"-0", "-0.0e5", "-1e-50"}) {
    SCOPED_TRACE(line);
    const Result result = parseNumber(line);
    ASSERT_TRUE(std::holds_alternative<float>(result));
    EXPECT_EQ(std::get<float>(result), 0.0F);
    EXPECT_FALSE(std::signbit(std::get<float>(result)));
  }
}

// Lines far longer than anyone types: the digit positions, not just the exponent, decide range,
// and digits past the ones kept still steer the rounding.
TEST(NumberReader, HandlesVeryLongLines) {
  const std::string million(1'000'000, '0');
  const std::string blanks(1'000'000, ' ');
  // 1 + 2^-24 lies exactly halfway between 1 and the next float up and rounds to even (down);
  // any nonzero digit after it, however far, tips it up.
  const std::string halfway = "1.000000059604644775390625";
  const float aboveOne = std::nextafter(1.0F, 2.0F);
  expectAll({
      {blanks + "5" + blanks, 5.0F},
      {"1" + million, NumberError::overflow},
      {"0." + million + "1", 0.0F},
      {"0." + million + "1e1000010", 1e9F},
      {"1" + million + "e-1000000", 1.0F},
      {halfway, 1.0F},
      {halfway + std::string(300, '0'), 1.0F},
      {halfway + std::string(300, '0') + "1", aboveOne},
      {"-" + halfway + million + "3", -aboveOne},
      {million + "x", NumberError::redoFromStart},
  });
}

}  // namespace
}  // namespace vorlix
