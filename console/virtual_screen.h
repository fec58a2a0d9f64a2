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

/// One character cell: a printable ASCII character in a colour pair.
struct Cell {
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
  void setForeground(Colour colour) { pen_ = pairOf(colour, backgroundOf(pen_)); }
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
  Colour foreground() const { return foregroundOf(pen_); }
  /// The cell at a row and column counted from 1.
  Cell cell(int row, int column) const {
    const std::size_t at = offset(row, column);
    return Cell{characters_[at], foregroundOf(colours_[at]), backgroundOf(colours_[at])};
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
  /// A foreground and a background in one byte (background in the high four bits), so that a
  /// run of cells takes its colours with one memset, as it takes its characters.
  using ColourPair = std::uint8_t;
  static constexpr ColourPair pairOf(Colour foreground, Colour background) {
    return static_cast<ColourPair>((static_cast<unsigned>(background) & 0xf) << 4 |
                                   (static_cast<unsigned>(foreground) & 0xf));
  }
  static constexpr Colour foregroundOf(ColourPair pair) { return static_cast<Colour>(pair & 0xf); }
  static constexpr Colour backgroundOf(ColourPair pair) { return static_cast<Colour>(pair >> 4); }

  /// Where a cell stands in the planes, which hold the rows one after another.
  static constexpr std::size_t offset(int row, int column) {
    return static_cast<std::size_t>((row - 1) * screenColumns + column - 1);
  }
  /// The columns from the cursor to the end of its row.
  std::size_t restOfRow() const {
    return static_cast<std::size_t>(screenColumns - cursorColumn_ + 1);
  }
  /// Writes `text` into `row` from `column` on, in the current colours, shown as writeItem shows
  /// it. Precondition: it fits in the row.
  void writeRun(int row, int column, std::string_view text);
  /// The columns of `row` up to its last visible character.
  int trimmedLength(int row) const;

  static constexpr std::size_t cellCount = screenRows * screenColumns;

  // Two planes of 25 rows by 80 columns, a character and a colour pair for each cell, and each
  // cell always holds what it shows. A row is a run of 80 bytes in each plane, which the
  // screen writes, scrolls and reads as a whole.
  std::array<char, cellCount> characters_;
  std::array<ColourPair, cellCount> colours_;
  // How far each row has been written since it was last blanked: every cell after that column
  // holds a blank, so a row is trimmed from there.
  std::array<int, screenRows> written_{};
  ColourPair pen_ = pairOf(Colour::lightGrey, Colour::black);  // the current colours
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  std::uint64_t clearCount_ = 0;
};

}  // namespace vorlix
