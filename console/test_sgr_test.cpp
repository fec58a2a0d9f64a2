/*
 * Table-driven checks of the helpers that read terminal output: controlSequenceAt splits off one
 * sequence, numbersOf turns its parameters into numbers, and applySgr applies such numbers to an
 * SgrPen. Each helper is tested alone, with literal input, so a failure points at one stage of
 * that path.
 */
#include "console/test_sgr.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlix {
namespace {

TEST(ControlSequenceTest, FindsWholeSequencesOnly) {
  const struct {
    const char* name;
    std::string bytes;
    std::size_t at;
    std::optional<std::string> parameters;  // nullopt: no sequence there
    std::string intermediates;
    char final;
    std::size_t size;
  } cases[] = {
      {"cursor position", "\x1b[12;40Hx", 0, "12;40", "", 'H', 8},
      {"no parameters", "ab\x1b[m", 2, "", "", 'm', 3},
      {"private parameters", "\x1b[?25l", 0, "?25", "", 'l', 6},
      {"an intermediate byte", "\x1b[2 q", 0, "2", " ", 'q', 5},
      {"cut off before its final byte", "\x1b[31", 0, std::nullopt, "", 0, 0},
      {"ESC alone", "\x1b", 0, std::nullopt, "", 0, 0},
      {"not CSI",
       "\x1b"
       "7",
       0, std::nullopt, "", 0, 0},
      {"not at an ESC", "x\x1b[m", 0, std::nullopt, "", 0, 0},
      {"a byte outside any sequence", "\x1b[3\n1m", 0, std::nullopt, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The result's views point into c.bytes, which outlives them in the table.
    const std::optional<ControlSequence> sequence = controlSequenceAt(c.bytes, c.at);
    ASSERT_EQ(sequence.has_value(), c.parameters.has_value());
    // Rows that expect no sequence end here, so their remaining columns are not compared.
    if (!sequence) continue;
    EXPECT_EQ(sequence->parameters, *c.parameters);
    EXPECT_EQ(sequence->intermediates, c.intermediates);
    EXPECT_EQ(sequence->final, c.final);
    // The size counts from the ESC: the "ab" before ESC [ m is left out, giving 3, as is the "x"
    // after the cursor position, giving 8.
    EXPECT_EQ(sequence->size, c.size);
  }
}

TEST(ControlSequenceTest, NumbersOfParameters) {
  using Numbers = std::optional<std::vector<int>>;
  EXPECT_EQ(numbersOf(""), (Numbers{{0}}));
  EXPECT_EQ(numbersOf("0;37;40"), (Numbers{{0, 37, 40}}));
  // Each separator starts a new number at 0, so the trailing one adds a fourth.
  EXPECT_EQ(numbersOf("1;;5;"), (Numbers{{1, 0, 5, 0}}));
  EXPECT_EQ(numbersOf("38:5:196"), (Numbers{{38, 5, 196}}));
  EXPECT_EQ(numbersOf("?25"), std::nullopt);
}

TEST(SgrTest, CodesSetThePenInOrder) {
  const struct {
    const char* name;
    std::vector<int> codes;
    SgrPen pen;
    std::vector<int> unknown;
  } cases[] = {
      {"foreground and background", {31, 44}, {31, 44, false}, {}},
      {"bright colours", {97, 101}, {97, 101, false}, {}},
      {"the terminal's own colours", {31, 44, 39, 49}, {39, 49, false}, {}},
      {"a reset in the middle", {1, 31, 0, 32}, {32, 49, false}, {}},
      {"bold on and off", {1, 22, 1}, {39, 49, true}, {}},
      {"256 colours take their index", {38, 5, 31, 44}, {-1, 44, false}, {}},
      {"direct colour takes red, green and blue", {48, 2, 1, 2, 3, 45}, {39, 45, false}, {}},
      {"unknown codes are handed back and change nothing", {4, 31, 7}, {31, 49, false}, {4, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SgrPen pen;
    // The pen starts at 39, 49 and not bold in each case. For {48, 2, 1, 2, 3, 45}, 48 sets the
    // background to -1 and skips four codes, so the 1 does not turn bold on and 45 then sets the
    // background.
    EXPECT_EQ(applySgr(c.codes, pen), c.unknown);
    EXPECT_EQ(pen, c.pen);
  }
}

}  // namespace
}  // namespace vorlix
