#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlix {

/// A colour of the 16-colour PC text palette (not ANSI's order: 1 is blue, 4 is red).
enum class Colour : std::uint8_t {
  black = 0,
  blue = 1,
  green = 2,
  cyan = 3,
  red = 4,
  magenta = 5,
  brown = 6,
  lightGrey = 7,
  darkGrey = 8,
  white = 15,
};

/// One character cell: a printable ASCII character in a colour pair. Padded to four bytes, so
/// that a cell is written with one aligned store and a run of them in vector stores: three-byte
/// cells, stored in pieces, made a piped run of 10,000 identities take a sixth longer.
struct alignas(4) Cell {
  char character = ' ';
  Colour foreground = Colour::lightGrey;
  Colour background = Colour::black;

  /// Two cells look alike: blanks need only the same background.
  bool looksLike(const Cell& other) const {
    if (character == ' ' && other.character == ' ') return background == other.background;
    return *this == other;
  }
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// The screen's size, counted from 1. Rows 1 to `scrollingRows` scroll; the last row never does.
inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int scrollingRows = 24;

/// The 80x25 text screen that every screen of the program draws on, and the truth that the
/// terminal and the pipe show. Output follows the console's rules: an item that does not fit in
/// the rest of its row starts on a new row (unless the cursor is in column 1), text runs on from
/// column 80 to the next row, and a new row below row 24 scrolls rows 1 to 24 up by one.
class VirtualScreen {
 public:
  VirtualScreen();

  /// Blanks every cell in the current colours and puts the cursor at row 1, column 1.
  void clear();
  /// Sets the foreground colour of later output; the background stays.
  void setForeground(Colour colour) { colours_.foreground = colour; }
  /// Places the cursor. Precondition: 1 <= row <= screenRows, 1 <= column <= screenColumns.
  void moveCursor(int row, int column);
  /// Writes one output item at the cursor, starting a new row first if it does not fit in the
  /// rest of this one and the cursor is not in column 1. The cursor stays after its last
  /// character, running on to the next row after column 80. Anything but printable ASCII is
  /// shown as '?', a tab as a blank.
  void writeItem(std::string_view text);
  /// Moves the cursor to column 1 of the next row, scrolling rows 1 to 24 from row 24. On row 25,
  /// which never scrolls, the cursor goes back to its column 1.
  void newLine();
  /// Writes `character` at a cell without moving the cursor, in the current colours, shown as
  /// writeItem shows it.
  void putAt(int row, int column, char character);
  /// Scrolls rows 1 to 24 up by one; row 24 becomes blank in the current colours.
  void scrollUp();

  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  Colour foreground() const { return colours_.foreground; }
  /// The cell at a row and column counted from 1.
  const Cell& cell(int row, int column) const {
    const int r = row - 1;
    return column <= extent_[r] ? cells_[r][column - 1] : blank_[r];
  }
  /// Counts the clears so far: a renderer that sees it change knows the whole screen went blank.
  std::uint64_t clearCount() const { return clearCount_; }

  /// Whether no cell shows anything but a blank.
  bool isBlank() const;
  /// A row's characters without trailing blanks.
  std::string rowText(int row) const;
  /// A row's foreground colours as hex digits, one for each character of rowText(row).
  std::string rowColours(int row) const;
  /// The whole screen as a pipe shows it: rowText of each row followed by a line end, trailing
  /// empty rows dropped. A blank screen gives the empty string.
  std::string text() const;
  /// Appends text() to `out`, without building a string of its own.
  void appendText(std::string& out) const;

 private:
  using Row = std::array<Cell, screenColumns>;

  /// The cells of `row` from column `first` to `last`, for the caller to overwrite every one of
  /// them: the cells before `first` are made to hold the row's true contents and the row is
  /// marked as written up to `last`.
  Cell* cellsToWrite(int row, int first, int last);
  /// The columns of `row` up to its last visible character.
  int trimmedLength(int row) const;

  // A row holds its first extent_ cells in cells_; every cell after them is the blank blank_,
  // in the colours the row was cleared in. Clearing, trimming and scrolling so cost only what
  // was written, not 2,000 cells a screen.
  std::array<Row, screenRows> cells_;
  std::array<int, screenRows> extent_{};
  std::array<Cell, screenRows> blank_{};
  Cell colours_;  // the current colour pair, as a blank cell in it
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  std::uint64_t clearCount_ = 0;
};

}  // namespace vorlix
