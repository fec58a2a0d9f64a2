#include "console/virtual_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlix {
namespace {

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Where an item lands and where it leaves the cursor, for the rule that an item longer than the
// rest of its row starts on a new row unless the cursor is in column 1.
TEST(VirtualScreenTest, ItemsStartOnANewRowWhenTheyDoNotFit) {
  const struct {
    const char* name;
    int row, column;            // cursor before the item
    int length;                 // of the item
    int firstRow, firstColumn;  // where its first character lands
    int endRow, endColumn;      // cursor after it
  } cases[] = {
      {"fits with room to spare", 3, 10, 5, 3, 10, 3, 15},
      {"exactly fills the row", 3, 71, 10, 3, 71, 4, 1},
      {"one too long moves down", 3, 72, 10, 4, 1, 4, 11},
      {"from column 1 runs on", 3, 1, 100, 3, 1, 4, 21},
      {"longer than a row moves down then runs on", 3, 2, 100, 4, 1, 5, 21},
      {"empty item never moves", 3, 80, 0, 3, 80, 3, 80},
  };
  for (const auto& c : cases) {
    VirtualScreen screen;
    screen.moveCursor(c.row, c.column);
    screen.writeItem(repeat('x', c.length));
    EXPECT_EQ(screen.cursorRow(), c.endRow) << c.name;
    EXPECT_EQ(screen.cursorColumn(), c.endColumn) << c.name;
    if (c.length > 0) {
      EXPECT_EQ(screen.cell(c.firstRow, c.firstColumn).character, 'x') << c.name;
      if (c.firstColumn > 1) {
        EXPECT_EQ(screen.cell(c.firstRow, c.firstColumn - 1).character, ' ') << c.name;
      }
    }
  }
}

TEST(VirtualScreenTest, NewLineScrollsRowsOneTo24AndNeverRow25) {
  VirtualScreen screen;
  for (int row = 1; row <= screenRows; ++row) {
    screen.moveCursor(row, 1);
    screen.writeItem("row " + std::to_string(row));
  }
  screen.moveCursor(24, 7);
  screen.newLine();
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.rowText(1), "row 2");
  EXPECT_EQ(screen.rowText(23), "row 24");
  EXPECT_EQ(screen.rowText(24), "");
  EXPECT_EQ(screen.rowText(25), "row 25");

  // A line end on row 25 goes back to its column 1 and scrolls nothing.
  screen.moveCursor(25, 30);
  screen.newLine();
  EXPECT_EQ(screen.cursorRow(), 25);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.rowText(1), "row 2");
}

TEST(VirtualScreenTest, TextRunningPastRow24Scrolls) {
  VirtualScreen screen;
  screen.writeItem("top");
  screen.moveCursor(24, 76);
  screen.writeItem("abcdef");  // does not fit: a new row first, which scrolls
  EXPECT_EQ(screen.rowText(23), "");
  EXPECT_EQ(screen.rowText(24), "abcdef");
  EXPECT_EQ(screen.rowText(1), "");  // "top" scrolled away
  screen.moveCursor(24, 79);
  screen.writeItem("yz");  // ends in column 80: the cursor runs on, scrolling again
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.rowText(23), "abcdef" + repeat(' ', 72) + "yz");
}

TEST(VirtualScreenTest, CellsTakeTheCurrentColoursAndClearingKeepsThem) {
  VirtualScreen screen;
  screen.setForeground(Colour::red);
  screen.writeItem("ab");
  screen.setForeground(Colour::lightGrey);
  screen.writeItem(" c");
  EXPECT_EQ(screen.rowText(1), "ab c");
  EXPECT_EQ(screen.rowColours(1), "4477");

  screen.setForeground(Colour::red);
  screen.clear();
  EXPECT_TRUE(screen.isBlank());
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  // Every cleared cell, written before or not, is a blank in the colours of the clear.
  for (const int column : {1, 3, 40, 80}) {
    EXPECT_EQ(screen.cell(1, column), (Cell{' ', Colour::red, Colour::black})) << column;
  }
  screen.setForeground(Colour::lightGrey);
  screen.moveCursor(1, 5);
  screen.writeItem("d");
  EXPECT_EQ(screen.rowText(1), "    d");
  EXPECT_EQ(screen.rowColours(1), "44447");
}

TEST(VirtualScreenTest, OnlyPrintableAsciiIsShown) {
  VirtualScreen screen;
  screen.writeItem(std::string("a\tb\x1b[31m\x7f\n\xc3\xa9", 12));
  EXPECT_EQ(screen.rowText(1), "a b?[31m????");
}

TEST(VirtualScreenTest, TextTrimsRowsAndDropsTrailingEmptyRows) {
  VirtualScreen screen;
  EXPECT_EQ(screen.text(), "");
  screen.moveCursor(2, 3);
  screen.writeItem("two   ");
  screen.moveCursor(4, 1);
  screen.writeItem("four");
  screen.moveCursor(6, 1);
  screen.writeItem("      ");  // blanks only: still an empty row
  EXPECT_EQ(screen.text(), "\n  two\n\nfour\n");
  EXPECT_FALSE(screen.isBlank());
}

TEST(VirtualScreenTest, PutAtLeavesTheCursorAlone) {
  VirtualScreen screen;
  screen.moveCursor(5, 5);
  screen.putAt(10, 80, 'q');
  EXPECT_EQ(screen.cell(10, 80).character, 'q');
  EXPECT_EQ(screen.rowText(10), repeat(' ', 79) + "q");
  EXPECT_EQ(screen.cursorRow(), 5);
  EXPECT_EQ(screen.cursorColumn(), 5);
}

}  // namespace
}  // namespace vorlix
