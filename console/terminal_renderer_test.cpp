/*
 * Checks the bytes that a TerminalRenderer returns for a VirtualScreen in two ways. Some tests
 * compare them with exact escape sequences, which pins how economical the output is as well as its
 * effect. The others feed them to an Emulator and let expectShows compare its cells and cursor
 * with the screen. A renderer's output depends on what it rendered before, so the order of edits
 * and render calls matters: the first render in a test often only sets the baseline for the next.
 */
#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/test_emulator.h"

namespace vorlix {
namespace {

/// Checks that the emulated terminal shows the part of `screen` that fits, with the cursor in
/// place, and that nothing unexpected was sent.
void expectShows(const Emulator& terminal, const VirtualScreen& screen, TerminalSize size,
                 const std::string& context) {
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(terminal.errors.empty()) << context << ": " << terminal.errors.front();
  const int rows = std::min(size.rows, screenRows);
  const int columns = std::min(size.columns, screenColumns);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& want = screen.cell(row, column);
      const Cell& got = terminal.cell(row, column);
      // Blanks match on background alone, so a space may carry another foreground. A failed ASSERT
      // leaves only this function; a caller that wants to stop must ask HasFatalFailure().
      ASSERT_TRUE(got.looksLike(want)) << context << " at " << row << "," << column << ": got '"
                                       << got.character << "' want '" << want.character << "'";
    }
  }
  // A cursor beyond the visible part is expected at its edge: row 20, column 40 on a 10x30
  // terminal becomes 10, 30.
  EXPECT_EQ(terminal.row(), std::min(screen.cursorRow(), rows)) << context;
  EXPECT_EQ(terminal.column(), std::min(screen.cursorColumn(), columns)) << context;
}

TEST(TerminalRendererTest, FirstFrameClearsInExplicitColours) {
  VirtualScreen screen;
  TerminalRenderer renderer;
  // The colours come before the erase because erased cells take the current background. 37;40 is
  // the screen's starting pair, light grey on black, which a reset alone would leave to the
  // terminal's defaults.
  EXPECT_EQ(renderer.render(screen, {}), "\x1b[0;37;40m\x1b[H\x1b[2J");
  EXPECT_EQ(renderer.render(screen, {}), "") << "nothing changed";
}

TEST(TerminalRendererTest, SendsOnlyWhatChanged) {
  VirtualScreen screen;
  TerminalRenderer renderer;
  renderer.render(screen, {});
  screen.writeItem("ab");
  EXPECT_EQ(renderer.render(screen, {}), "ab");
  screen.setForeground(Colour::red);
  screen.writeItem("c");
  // Red is 4 in the PC palette but 31 in SGR, where the order of red and blue is swapped.
  EXPECT_EQ(renderer.render(screen, {}), "\x1b[31mc");
  screen.moveCursor(1, 2);
  screen.writeItem("B");
  // Back to column 2 (CR and one column forward); the colour is red already.
  EXPECT_EQ(renderer.render(screen, {}), "\r\x1b[CB");
  screen.moveCursor(20, 40);
  // A cursor move is sent even though no cell differs.
  EXPECT_EQ(renderer.render(screen, {}), "\x1b[20;40H");
}

TEST(TerminalRendererTest, StepsOverUnchangedCellsTheCheapestWay) {
  const struct {
    const char* name;
    Colour middle;  // the colour of the unchanged cell between two changed ones
    const char* bytes;
  } cases[] = {
      // In the colour being written, the unchanged cell is cheaper to write again than to skip.
      {"same colour: rewritten", Colour::red, "\r\x1b[31mXyZ"},
      // In another colour, writing it again would change it: the cursor steps over it.
      {"other colour: skipped", Colour::lightGrey, "\r\x1b[31mX\x1b[CZ"},
  };
  for (const auto& c : cases) {
    VirtualScreen screen;
    TerminalRenderer renderer;
    screen.writeItem("x");
    screen.setForeground(c.middle);
    screen.writeItem("y");
    screen.setForeground(Colour::lightGrey);
    screen.writeItem("z");
    renderer.render(screen, {});
    screen.setForeground(Colour::red);
    screen.moveCursor(1, 1);
    screen.writeItem("X");
    screen.moveCursor(1, 3);
    screen.writeItem("Z");
    // The baseline left the cursor in column 4, hence the CR. Rewriting "y" costs one byte and
    // stepping over it with ESC [ C costs three, so skipping pays only when the colour differs.
    std::string bytes = renderer.render(screen, {});
    EXPECT_EQ(bytes, c.bytes) << c.name;
  }
}

TEST(TerminalRendererTest, AClearedScreenIsClearedOnceAndDrawnAfresh) {
  VirtualScreen screen;
  TerminalRenderer renderer;
  screen.writeItem("old");
  renderer.render(screen, {});
  screen.clear();
  screen.moveCursor(2, 3);
  screen.writeItem("new");
  // No colour is sent because the pen is still the one in force. CR LF reaches row 2, and two
  // blanks reach column 3 in fewer bytes than a cursor sequence.
  EXPECT_EQ(renderer.render(screen, {}), "\x1b[H\x1b[2J\r\n  new");
}

TEST(TerminalRendererTest, ReplaysExactlyOnTerminalsOfEverySize) {
  // These include the exact size, a larger one, one row short, one column short and a single cell.
  const TerminalSize sizes[] = {{25, 80}, {40, 132}, {24, 80}, {10, 30}, {25, 79}, {1, 1}};
  for (const TerminalSize size : sizes) {
    const std::string context = std::to_string(size.rows) + "x" + std::to_string(size.columns);
    // Seeding inside the loop gives each size the same edits and makes a failing frame repeatable.
    std::mt19937 random(1234);
    const auto pick = [&random](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    VirtualScreen screen;
    TerminalRenderer renderer;
    Emulator terminal(size.rows, size.columns);
    for (int frame = 0; frame < 300; ++frame) {
      const int edits = pick(1, 6);
      for (int edit = 0; edit < edits; ++edit) {
        switch (pick(0, 9)) {
          case 0:
            screen.clear();
            break;
          case 1:
            screen.scrollUp();
            break;
          case 2:
            screen.newLine();
            break;
          default: {
            screen.moveCursor(pick(1, screenRows), pick(1, screenColumns));
            screen.setForeground(pick(0, 1) ? Colour::red : static_cast<Colour>(pick(0, 15)));
            // Short items leave short gaps of unchanged cells between changed ones.
            std::string text(static_cast<std::size_t>(pick(0, 1) ? pick(1, 4) : pick(0, 90)), ' ');
            // About a quarter of the characters are blanks. Texts of up to 90 characters also
            // exceed a row of 80, so some run on to the next row.
            for (char& c : text) c = pick(0, 3) ? static_cast<char>(pick('!', '~')) : ' ';
            screen.writeItem(text);
          }
        }
      }
      // The emulator keeps its contents between frames, so a cell wrongly left out of an update
      // shows up as a mismatch.
      terminal.feed(renderer.render(screen, size));
      expectShows(terminal, screen, size, context + " frame " + std::to_string(frame));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(TerminalRendererTest, AResizeOrInvalidateRepaintsEverything) {
  VirtualScreen screen;
  screen.setForeground(Colour::red);
  screen.writeItem("  ------=Your Personal Info.=------");
  TerminalRenderer renderer;
  renderer.render(screen, {});

  Emulator small(10, 20);
  // The new emulator starts blank, so only a full repaint can match. The text is 35 characters
  // long, so it is cut at column 20 and the cursor, at column 36 on the screen, is expected there
  // too.
  small.feed(renderer.render(screen, {10, 20}));
  expectShows(small, screen, {10, 20}, "shrunk");

  renderer.invalidate();
  Emulator fresh(25, 80);  // a terminal whose contents are unknown, as after Ctrl-Z and fg
  fresh.feed(renderer.render(screen, {}));
  expectShows(fresh, screen, {}, "invalidated");
}

}  // namespace
}  // namespace vorlix
