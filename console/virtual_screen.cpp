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
  // A row's worth of cells at a time, each written whole: every character the program shows
  // comes through here, and a character at a time (blanking each cell, then storing its parts)
  // was most of the time of a piped run.
  while (!text.empty()) {
    const auto room = static_cast<std::size_t>(screenColumns - cursorColumn_ + 1);
    const std::size_t count = std::min(text.size(), room);
    const int lastColumn = cursorColumn_ + static_cast<int>(count) - 1;
    Cell* const cells = cellsToWrite(cursorRow_, cursorColumn_, lastColumn);
    const Cell pen = colours_;
    for (std::size_t i = 0; i < count; ++i) {
      cells[i] = Cell{displayable(text[i]), pen.foreground, pen.background};
    }
    text.remove_prefix(count);
    if (lastColumn == screenColumns) {
      newLine();
    } else {
      cursorColumn_ = lastColumn + 1;
    }
  }
}

void VirtualScreen::newLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < scrollingRows) {
    ++cursorRow_;
  } else if (cursorRow_ == scrollingRows) {
    scrollUp();
  }
}

void VirtualScreen::putAt(int row, int column, char character) {
  *cellsToWrite(row, column, column) =
      Cell{displayable(character), colours_.foreground, colours_.background};
}

void VirtualScreen::scrollUp() {
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.begin() + scrollingRows);
  std::rotate(extent_.begin(), extent_.begin() + 1, extent_.begin() + scrollingRows);
  std::rotate(blank_.begin(), blank_.begin() + 1, blank_.begin() + scrollingRows);
  extent_[scrollingRows - 1] = 0;
  blank_[scrollingRows - 1] = colours_;
}

Cell* VirtualScreen::cellsToWrite(int row, int first, int last) {
  assert(row >= 1 && row <= screenRows && 1 <= first && first <= last && last <= screenColumns);
  const int r = row - 1;
  if (first > extent_[r] + 1) {
    const Cell blank = blank_[r];
    std::fill(cells_[r].begin() + extent_[r], cells_[r].begin() + first - 1, blank);
  }
  extent_[r] = std::max(extent_[r], last);
  return &cells_[r][first - 1];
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
  std::array<int, screenRows> lengths{};
  int lastRow = 0;  // the last row that is not empty
  std::size_t size = 0;
  for (int row = 1; row <= screenRows; ++row) {
    lengths[row - 1] = trimmedLength(row);
    if (lengths[row - 1] > 0) lastRow = row;
    size += static_cast<std::size_t>(lengths[row - 1]) + 1;
  }
  // Sized once and written through a plain pointer: appending a char at a time checked and
  // stored the string's size after every character, which cost a piped run a third of its time.
  const std::size_t start = out.size();
  out.resize(start + size);
  char* text = out.data() + start;
  for (int row = 1; row <= lastRow; ++row) {
    const Row& cells = cells_[row - 1];
    for (int c = 0; c < lengths[row - 1]; ++c) *text++ = cells[c].character;
    *text++ = '\n';
  }
  out.resize(static_cast<std::size_t>(text - out.data()));
}

}  // namespace vorlix
