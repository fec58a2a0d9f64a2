#pragma once

// An emulated terminal for tests: replays what the program sends to a terminal, so that a test
// can compare what a terminal would show with the screen it should show.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/test_sgr.h"
#include "console/virtual_screen.h"

namespace vorlix {

/// Just enough of a VT/xterm terminal to replay what the renderer sends: printable characters
/// with the deferred wrap of the last column, CR, LF, CUP, CUF, ED 2 and SGR colours. Anything
/// else is recorded as an error, so a stray byte fails the test. An ESC inside a sequence cancels
/// it and starts the next, as VT terminals do: a paint cut short by a stop is left that way.
class Emulator {
 public:
  // A colour that no SGR sequence has set: after a reset, the terminal's own defaults.
  static constexpr Colour unset = static_cast<Colour>(0xff);

  Emulator(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char byte = bytes[i];
      if (byte == '\x1b') {
        i = sequence(bytes, i);
      } else if (byte == '\r') {
        column_ = 1;
        pendingWrap_ = false;
      } else if (byte == '\n') {
        lineFeed();
      } else if (byte >= ' ' && byte <= '~') {
        print(byte);
      } else {
        errors.push_back("stray byte " + std::to_string(static_cast<unsigned char>(byte)));
      }
    }
  }

  /// As feed(), for bytes that arrive in pieces: a sequence cut off at the end of one piece is
  /// kept for the next.
  void feedPiece(const std::string& bytes) {
    unfinished_ += bytes;
    std::size_t end = unfinished_.size();
    const std::size_t escape = unfinished_.rfind('\x1b');
    if (escape != std::string::npos) {
      const std::size_t final = escape + 1 < end && unfinished_[escape + 1] == '['
                                    ? unfinished_.find_first_not_of("0123456789;", escape + 2)
                                    : std::string::npos;
      if (escape + 1 == end || (unfinished_[escape + 1] == '[' && final == std::string::npos)) {
        end = escape;
      }
    }
    feed(unfinished_.substr(0, end));
    unfinished_.erase(0, end);
  }

  const Cell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
  }
  int row() const { return row_; }
  int column() const { return column_; }

  /// The rows' characters from the top, trailing blanks trimmed, up to the last row that holds
  /// any.
  std::vector<std::string> rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= rows_; ++row) {
      std::string text;
      for (int column = 1; column <= columns_; ++column) text += cell(row, column).character;
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(std::move(text));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  std::vector<std::string> errors;

 private:
  std::size_t sequence(const std::string& bytes, std::size_t at) {
    const std::optional<ControlSequence> sequence = controlSequenceAt(bytes, at);
    if (!sequence) {
      // An ESC among the parameters cancels the sequence and begins the next one.
      const std::size_t next = bytes.find('\x1b', at + 1);
      if (bytes.compare(at, 2, "\x1b[") == 0 && next != std::string::npos &&
          bytes.find_first_not_of("0123456789;", at + 2) == next) {
        return next - 1;
      }
      errors.push_back("not a whole control sequence");
      return at;
    }
    const std::optional<std::vector<int>> numbers = numbersOf(sequence->parameters);
    if (!numbers || !sequence->intermediates.empty() ||
        sequence->parameters.find(':') != std::string_view::npos) {
      errors.push_back("unexpected parameters " + std::string(sequence->parameters));
      return at + sequence->size - 1;
    }
    const std::vector<int>& parameters = *numbers;
    const int first = parameters[0];
    switch (sequence->final) {
      case 'H':
        row_ = std::max(first, 1);
        column_ = parameters.size() > 1 ? std::max(parameters[1], 1) : 1;
        pendingWrap_ = false;
        if (row_ > rows_ || column_ > columns_) errors.push_back("cursor moved off the terminal");
        break;
      case 'C':
        column_ = std::min(column_ + std::max(first, 1), columns_);
        pendingWrap_ = false;
        break;
      case 'J':
        if (first != 2) errors.push_back("partial erase");
        for (Cell& cell : cells_) cell = penCell(' ');
        break;
      case 'm':
        for (const int code : applySgr(parameters, pen_)) {
          errors.push_back("unexpected SGR " + std::to_string(code));
        }
        if (pen_.bold || pen_.foreground < 0 || pen_.background < 0) {
          errors.push_back("SGR beyond the 16 colours");
        }
        break;
      default:
        errors.push_back(std::string("unknown sequence final ") + sequence->final);
    }
    return at + sequence->size - 1;
  }

  /// The PC palette colour that an SGR colour code sets; `unset` for the terminal's own.
  static Colour pcColourOf(int code) {
    // ANSI colour numbers back to the PC palette.
    static constexpr int pcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (code == 39 || code == 49) return unset;
    const int bright = code >= 90 ? 8 : 0;
    return static_cast<Colour>(bright + pcColour[code % 10]);
  }

  /// `c` in the current colours.
  Cell penCell(char c) const {
    return Cell{c, pcColourOf(pen_.foreground), pcColourOf(pen_.background)};
  }

  void print(char c) {
    if (pendingWrap_) {
      column_ = 1;
      lineFeed();
    }
    cells_[static_cast<std::size_t>((row_ - 1) * columns_ + column_ - 1)] = penCell(c);
    if (column_ == columns_) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }

  void lineFeed() {
    pendingWrap_ = false;
    if (row_ < rows_) {
      ++row_;
    } else {
      errors.push_back("the terminal scrolled");
    }
  }

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  SgrPen pen_;
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;
  std::string unfinished_;  // the start of a sequence that feedPiece() has not yet had whole
};

}  // namespace vorlix
