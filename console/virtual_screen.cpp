#include "console/virtual_screen.h"

#include <algorithm>
#include <cassert>

namespace vorlix {
namespace {

/// What a cell can show: printable ASCII. A tab shows as a blank, any other byte as '?', so no
/// control byte that was typed or piped ever reaches a terminal.
char displayable(char character) {
  if (character == '\t') return ' ';
  if (character < ' ' || character > '~') return '?';
  return character;
}

char hexDigit(Colour colour) { return "0123456789abcdef"[static_cast<int>(colour) & 0xf]; }

}  // namespace

VirtualScreen::VirtualScreen() { clear(); }

void VirtualScreen::clear() {
  extent_.fill(0);
  blank_.fill(colours_);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++clearCount_;
}

void VirtualScreen::moveCursor(int row, int column) {
  assert(row >= 1 && row <= screenRows && column >= 1 && column <= screenColumns);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void VirtualScreen::writeItem(std::string_view text) {
  const auto restOfRow = static_cast<std::size_t>(screenColumns - cursorColumn_ + 1);
  if (text.size() > restOfRow && cursorColumn_ != 1) newLine();
  for (const char character : text) put(character);
}

void VirtualScreen::newLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < scrollingRows) {
    ++cursorRow_;
  } else if (cursorRow_ == scrollingRows) {
    scrollUp();
  }
}

void VirtualScreen::put(char character) {
  putAt(cursorRow_, cursorColumn_, character);
  if (cursorColumn_ == screenColumns) {
    newLine();
  } else {
    ++cursorColumn_;
  }
}

void VirtualScreen::putAt(int row, int column, char character) {
  Cell& cell = materialise(row, column);
  cell = colours_;
  cell.character = displayable(character);
}

void VirtualScreen::scrollUp() {
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.begin() + scrollingRows);
  std::rotate(extent_.begin(), extent_.begin() + 1, extent_.begin() + scrollingRows);
  std::rotate(blank_.begin(), blank_.begin() + 1, blank_.begin() + scrollingRows);
  extent_[scrollingRows - 1] = 0;
  blank_[scrollingRows - 1] = colours_;
}

Cell& VirtualScreen::materialise(int row, int column) {
  assert(row >= 1 && row <= screenRows && column >= 1 && column <= screenColumns);
  const int r = row - 1;
  if (column > extent_[r]) {
    std::fill(cells_[r].begin() + extent_[r], cells_[r].begin() + column, blank_[r]);
    extent_[r] = column;
  }
  return cells_[r][column - 1];
}

int VirtualScreen::trimmedLength(int row) const {
  const Row& cells = cells_[row - 1];
  int length = extent_[row - 1];
  while (length > 0 && cells[length - 1].character == ' ') --length;
  return length;
}

bool VirtualScreen::isBlank() const {
  for (int row = 1; row <= screenRows; ++row) {
    if (trimmedLength(row) > 0) return false;
  }
  return true;
}

std::string VirtualScreen::rowText(int row) const {
  std::string text;
  const Row& cells = cells_[row - 1];
  const int length = trimmedLength(row);
  text.reserve(length);
  for (int c = 0; c < length; ++c) text += cells[c].character;
  return text;
}

std::string VirtualScreen::rowColours(int row) const {
  std::string colours;
  const Row& cells = cells_[row - 1];
  const int length = trimmedLength(row);
  colours.reserve(length);
  for (int c = 0; c < length; ++c) colours += hexDigit(cells[c].foreground);
  return colours;
}

std::string VirtualScreen::text() const {
  std::string out;
  appendText(out);
  return out;
}

void VirtualScreen::appendText(std::string& out) const {
  int lastRow = screenRows;  // the last row that is not empty
  while (lastRow > 0 && trimmedLength(lastRow) == 0) --lastRow;
  for (int row = 1; row <= lastRow; ++row) {
    const Row& cells = cells_[row - 1];
    const int length = trimmedLength(row);
    for (int c = 0; c < length; ++c) out += cells[c].character;
    out += '\n';
  }
}

}  // namespace vorlix
