/*
 * Produces the bytes that turn what the terminal shows into what the screen holds, by comparing
 * cells with a stored copy and sending just the differences. For each differing cell the cursor is
 * moved, the pen adjusted if needed, and the character appended; the copy, cursor and pen are
 * updated as the bytes are built. The returned bytes must therefore all reach the terminal in
 * order, or be followed by an invalidate().
 */
#include "console/terminal_renderer.h"

#include <algorithm>
#include <span>

#include "console/control_sequences.h"

namespace vorlix {
namespace {

int foregroundCode(Colour colour) { return sequences::foregroundCode(static_cast<int>(colour)); }
int backgroundCode(Colour colour) { return sequences::backgroundCode(static_cast<int>(colour)); }

std::string cursorPosition(int row, int column) {
  std::string sequence;
  sequences::appendCursorPosition(sequence, row, column);
  return sequence;
}

std::string cursorForward(int count) {
  std::string sequence;
  sequences::appendCursorForward(sequence, count);
  return sequence;
}

}  // namespace

std::string TerminalRenderer::render(const VirtualScreen& screen, TerminalSize size) {
  std::string out;
  if (size != size_) {
    size_ = size;
    invalidate();
  }
  // A size of zero or less clamps to 0, so nothing is drawn and the final cursor move is skipped.
  visible_ = {std::clamp(size.rows, 0, screenRows), std::clamp(size.columns, 0, screenColumns)};
  if (!valid_ || screen.clearCount() != clearCount_) {
    clearTerminal(out);
    clearCount_ = screen.clearCount();
  }
  for (int row = 1; row <= visible_.rows; ++row) {
    Row& shown = shown_[row - 1];
    for (int column = 1; column <= visible_.columns; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (cell.looksLike(shown[column - 1])) continue;
      moveTo(out, screen, row, column);
      writeCell(out, cell);
      shown[column - 1] = cell;
    }
  }
  if (visible_.rows > 0 && visible_.columns > 0) {
    moveTo(out, screen, std::min(screen.cursorRow(), visible_.rows),
           std::min(screen.cursorColumn(), visible_.columns));
  }
  return out;
}

// The pen is set before the clear because terminals may fill erased cells with the current
// background.
void TerminalRenderer::clearTerminal(std::string& out) {
  Cell blank;
  if (penKnown_) blank.foreground = pen_.foreground;
  usePen(out, blank);
  out += sequences::clearDisplay;
  for (Row& row : shown_) row.fill(blank);
  row_ = 1;
  column_ = 1;
  valid_ = true;
}

// Starts from an absolute position, which works even when the cursor is unknown (row_ 0), and
// takes a relative move just when it is strictly shorter.
void TerminalRenderer::moveTo(std::string& out, const VirtualScreen& screen, int row, int column) {
  if (row == row_ && column == column_) return;
  // Rewriting the cells before `column` costs a byte each, when they can be written as they
  // stand; the caller has already drawn them, so they show the same again.
  const auto rewrite = [&](int from) -> std::string {
    std::string cells;
    for (int c = from; c < column; ++c) {
      const Cell& cell = screen.cell(row, c);
      if (!writableWithPen(cell)) return {};
      cells += cell.character;
    }
    return cells;
  };
  // Skipping 2 cells takes 2 bytes rewritten against 4 for the jump ESC[2C; skipping 5 makes the
  // jump shorter. An empty rewrite here means some cell needs another pen.
  const auto forwardFrom = [&](int from) -> std::string {
    if (column == from) return {};
    std::string cells = rewrite(from);
    std::string jump = cursorForward(column - from);
    return !cells.empty() && cells.size() <= jump.size() ? cells : jump;
  };

  std::string best = cursorPosition(row, column);
  const auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (row_ == row && column_ != 0 && column > column_) consider(forwardFrom(column_));
  const auto fromColumnOne = [&](std::string_view start) {
    std::string candidate(start);
    candidate += forwardFrom(1);
    return candidate;
  };
  if (row_ == row) consider(fromColumnOne(sequences::carriageReturn));
  // The target row lies within the visible area, so the line feed cannot scroll the terminal.
  if (row_ != 0 && row == row_ + 1) consider(fromColumnOne(sequences::newLine));
  out += best;
  row_ = row;
  column_ = column;
}

void TerminalRenderer::writeCell(std::string& out, const Cell& cell) {
  if (!writableWithPen(cell)) usePen(out, cell);
  out += cell.character;
  // Tests the terminal's width, not the screen's: after column 80 of a 100-column terminal the
  // cursor is known to be at 81.
  if (column_ == size_.columns) {
    // A character in the terminal's last column leaves the cursor where terminals disagree.
    row_ = 0;
    column_ = 0;
  } else {
    ++column_;
  }
}

void TerminalRenderer::usePen(std::string& out, const Cell& cell) {
  Cell target = cell;
  // A blank looks the same in any foreground: keep the current one.
  if (cell.character == ' ' && penKnown_) target.foreground = pen_.foreground;
  std::array<int, 3> codes{};
  std::size_t count = 0;
  // An unknown pen takes all three slots: reset, foreground, background.
  if (!penKnown_) codes[count++] = sequences::resetCode;
  if (!penKnown_ || target.foreground != pen_.foreground) {
    codes[count++] = foregroundCode(target.foreground);
  }
  if (!penKnown_ || target.background != pen_.background) {
    codes[count++] = backgroundCode(target.background);
  }
  sequences::appendGraphicRendition(out, std::span(codes.data(), count));
  // Stores target rather than cell, so that pen_ keeps the foreground really in force after a
  // blank.
  pen_ = target;
  penKnown_ = true;
}

bool TerminalRenderer::writableWithPen(const Cell& cell) const {
  if (!penKnown_ || cell.background != pen_.background) return false;
  return cell.character == ' ' || cell.foreground == pen_.foreground;
}

}  // namespace vorlix
