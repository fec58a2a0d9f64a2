#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/virtual_screen.h"

namespace vorlix {

/// The size of a real terminal, in character cells.
struct TerminalSize {
  int rows = screenRows;
  int columns = screenColumns;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

/// Turns the virtual screen into the VT/xterm bytes that make a terminal show it. It remembers
/// what the terminal shows and sends only what changed: after a clear of the virtual screen it
/// clears the terminal once and draws what is not blank, otherwise it rewrites the cells that
/// differ. Colour changes are sent only where the colour changes. The 80x25 screen stands at the
/// top left of the terminal; what lies beyond a smaller terminal is not drawn.
///
/// It sends CUP, CUF, ED, SGR, CR and LF, as console/control_sequences.h lists them.
class TerminalRenderer {
 public:
  /// The bytes that bring the terminal from what it showed after the last render to `screen`,
  /// ending with the terminal's cursor at the screen's cursor. Empty when nothing changed.
  std::string render(const VirtualScreen& screen, TerminalSize size);
  /// Forgets what the terminal shows and its colours, after a return from suspension, say: the
  /// next render sets the colours, clears the terminal and draws everything afresh. A change of
  /// size does the same by itself.
  void invalidate() {
    valid_ = false;
    penKnown_ = false;
  }

 private:
  using Row = std::array<Cell, screenColumns>;

  /// Clears the terminal in the colours of a blank cell.
  void clearTerminal(std::string& out);
  /// Moves the terminal's cursor to a cell of the visible area, the cheapest way it knows.
  void moveTo(std::string& out, const VirtualScreen& screen, int row, int column);
  /// Writes one cell at the cursor, changing colours first if it must.
  void writeCell(std::string& out, const Cell& cell);
  /// Sends the SGR sequence that makes `cell`'s colours current, if they are not.
  void usePen(std::string& out, const Cell& cell);
  /// Whether `cell` can be written in the current colours without changing how it looks.
  bool writableWithPen(const Cell& cell) const;

  std::array<Row, screenRows> shown_;  // what the terminal shows
  bool valid_ = false;                 // shown_ is what the terminal shows
  std::uint64_t clearCount_ = 0;       // the screen's clearCount() when it was last drawn
  TerminalSize size_;                  // the terminal size shown_ was drawn for
  TerminalSize visible_;               // the part of the screen that fits in the terminal
  Cell pen_;                           // the terminal's current colours
  bool penKnown_ = false;
  // The terminal's cursor. column_ is 0 when it is not known: after a character in the last
  // column, terminals differ on where the cursor stands until the next move.
  int row_ = 0;
  int column_ = 0;
};

}  // namespace vorlix
