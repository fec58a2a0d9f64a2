/*
 * Keeps the text screen as two flat arrays, characters and colour pairs, that are written,
 * scrolled and read in whole runs. Text enters through writeItem or putAt, and both go through
 * writeRun, which filters the characters and applies the current pen. writeRun, clear and scrollUp
 * also maintain written_, the extent of each row, and trimmedLength relies on it to find the end
 * of a row for the functions that read text back.
 */
#include "console/virtual_screen.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vorlix {
namespace {

/// What a cell can show: printable ASCII. A tab shows as a blank, any other byte as '?', so no
/// control byte that was typed or piped ever reaches a terminal. Written without branches, so
/// that the compiler converts a run of characters many at a time.
constexpr char displayable(char character) {
  const auto byte = static_cast<unsigned char>(character);
  // One unsigned comparison covers both ends of the range: a line feed gives 10 - 32, which wraps
  // to 234, and DEL gives 95, both above the limit of 94.
  const bool printable = static_cast<unsigned char>(byte - ' ') <= '~' - ' ';
  return byte == '\t' ? ' ' : printable ? character : '?';
}

char hexDigit(Colour colour) { return "0123456789abcdef"[static_cast<int>(colour) & 0xf]; }
}  // namespace

// The two planes have no initialisers, so clear() gives them their first contents; the clear count
// therefore starts at 1.
VirtualScreen::VirtualScreen() { clear(); }

void VirtualScreen::clear() {
  std::memset(characters_.data(), ' ', characters_.size());
  std::memset(colours_.data(), pen_, colours_.size());
  written_.fill(0);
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
  // From column 71 ten characters fit; an eleventh sends the whole item to a new row.
  if (text.size() > restOfRow() && cursorColumn_ != 1) newLine();
  // With >= a text that just fills the row also moves on, so the cursor never stands at column 81
  // and each pass takes at least one character. From column 1, 170 characters go as 80, 80 and 10,
  // leaving the cursor in column 11.
  while (text.size() >= restOfRow()) {
    const std::size_t count = restOfRow();
    writeRun(cursorRow_, cursorColumn_, text.substr(0, count));
    text.remove_prefix(count);
    newLine();
  }
  if (text.empty()) return;
  writeRun(cursorRow_, cursorColumn_, text);
  cursorColumn_ += static_cast<int>(text.size());
}

void VirtualScreen::writeRun(int row, int column, std::string_view text) {
  assert(row >= 1 && row <= screenRows && column >= 1 &&
         column - 1 + static_cast<int>(text.size()) <= screenColumns);
  const std::size_t first = offset(row, column);
  std::transform(text.begin(), text.end(), characters_.begin() + first, displayable);
  std::fill_n(colours_.begin() + first, text.size(), pen_);
  int& written = written_[row - 1];
  // The extent only grows here: writing column 5 of a row written up to 40 must keep 40, or the
  // text beyond would be trimmed away.
  written = std::max(written, column - 1 + static_cast<int>(text.size()));
}

void VirtualScreen::newLine() {
  cursorColumn_ = 1;
  // Row 25 matches neither branch, so text running past its end continues over the same row.
  if (cursorRow_ < scrollingRows) {
    ++cursorRow_;
  } else if (cursorRow_ == scrollingRows) {
    scrollUp();
  }
}

void VirtualScreen::putAt(int row, int column, char character) {
  writeRun(row, column, std::string_view(&character, 1));
}

void VirtualScreen::scrollUp() {
  const std::size_t row2 = offset(2, 1);
  const std::size_t row24 = offset(scrollingRows, 1);
  const std::size_t row25 = offset(scrollingRows + 1, 1);
  // The ranges overlap, which a forward copy allows because the destination starts before the
  // source. Row 25 lies outside both.
  std::copy(characters_.begin() + row2, characters_.begin() + row25, characters_.begin());
  std::copy(colours_.begin() + row2, colours_.begin() + row25, colours_.begin());
  std::fill(characters_.begin() + row24, characters_.begin() + row25, ' ');
  std::fill(colours_.begin() + row24, colours_.begin() + row25, pen_);
  std::shift_left(written_.begin(), written_.begin() + scrollingRows, 1);
  // The shift leaves no meaningful value for row 24, which has just been blanked.
  written_[scrollingRows - 1] = 0;
}

int VirtualScreen::trimmedLength(int row) const {
  const char* const characters = characters_.data() + offset(row, 1);
  // Starting at the written extent spares scanning the blanks beyond it; blanks inside it are
  // still stepped over.
  int length = written_[row - 1];
  while (length > 0 && characters[length - 1] == ' ') --length;
  return length;
}

bool VirtualScreen::isBlank() const {
  for (int row = 1; row <= screenRows; ++row) {
    if (trimmedLength(row) > 0) return false;
  }
  return true;
}

std::string VirtualScreen::rowText(int row) const {
  return std::string(characters_.data() + offset(row, 1),
                     static_cast<std::size_t>(trimmedLength(row)));
}

std::string VirtualScreen::rowColours(int row) const {
  const int length = trimmedLength(row);
  std::string colours(static_cast<std::size_t>(length), '0');
  for (int c = 1; c <= length; ++c)
    colours[c - 1] = hexDigit(foregroundOf(colours_[offset(row, c)]));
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
  for (int row = 1; row <= screenRows; ++row) {
    lengths[row - 1] = trimmedLength(row);
    if (lengths[row - 1] > 0) lastRow = row;
  }
  std::size_t size = 0;
  // The extra one is the line end. Empty rows above lastRow count too: text on rows 1 and 3 gives
  // a bare line end for row 2.
  for (int row = 1; row <= lastRow; ++row) size += static_cast<std::size_t>(lengths[row - 1]) + 1;
  // Sized once and each row copied whole, rather than grown a character at a time.
  const std::size_t start = out.size();
  out.resize(start + size);
  // Taken after the resize, which may move the string's storage.
  char* text = out.data() + start;
  for (int row = 1; row <= lastRow; ++row) {
    text = std::copy_n(characters_.data() + offset(row, 1), lengths[row - 1], text);
    *text++ = '\n';
  }
}

}  // namespace vorlix
