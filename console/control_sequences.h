#pragma once

// Every control sequence the program writes to a terminal, named once. Nothing else in the
// program spells one out.
//
//   CUP  ESC [ row ; column H   cursor to a cell; ESC [ H is the top left
//   CUF  ESC [ n C              cursor forward n columns
//   ED   ESC [ 2 J              erase the whole display
//   SGR  ESC [ codes m          colours: 0 reset, 30-37 and 90-97 foreground, 40-47 and 100-107
//                               background
//   CR   \r                     cursor to column 1
//   LF   \n                     cursor down a row (sent after CR, as output is not translated)

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vorlix::sequences {

/// CSI, which begins every sequence below but CR and LF.
inline constexpr std::string_view introducer = "\x1b[";

inline constexpr std::string_view cursorHome = "\x1b[H";
inline constexpr std::string_view eraseDisplay = "\x1b[2J";
inline constexpr std::string_view resetColours = "\x1b[0m";
inline constexpr std::string_view carriageReturn = "\r";
inline constexpr std::string_view newLine = "\r\n";

namespace detail {
template <const std::string_view&... parts>
inline constexpr auto joinedBytes = [] {
  std::array<char, (parts.size() + ...)> bytes{};
  auto at = bytes.begin();
  ((at = std::copy(parts.begin(), parts.end(), at)), ...);
  return bytes;
}();
}  // namespace detail

/// Constant sequences sent one after the other, as one constant.
template <const std::string_view&... parts>
inline constexpr std::string_view joined{detail::joinedBytes<parts...>.data(),
                                         detail::joinedBytes<parts...>.size()};

/// The terminal blanked, cursor at the top left.
inline constexpr std::string_view clearDisplay = joined<cursorHome, eraseDisplay>;
/// Leaving a screen standing: the terminal's own colours again and the cursor on a fresh line,
/// so the shell's prompt comes up below the screen and in its own colours.
inline constexpr std::string_view leaveScreen = joined<resetColours, newLine>;
/// Leaving a blank screen: cleared in the terminal's own colours.
inline constexpr std::string_view leaveBlank = joined<resetColours, cursorHome, eraseDisplay>;

/// The SGR codes of the PC palette's colours: 0 to 7 map to ANSI's order, 8 to 15 are their
/// bright forms.
inline constexpr int resetCode = 0;
inline constexpr std::array<int, 8> ansiColour = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int foregroundCode(int pcColour) {
  return ((pcColour & 0xf) < 8 ? 30 : 90) + ansiColour[pcColour & 7];
}
constexpr int backgroundCode(int pcColour) {
  return ((pcColour & 0xf) < 8 ? 40 : 100) + ansiColour[pcColour & 7];
}

/// Appends `number` in decimal; numbers are never negative here.
inline void appendNumber(std::string& out, int number) {
  if (number >= 10) appendNumber(out, number / 10);
  out += static_cast<char>('0' + number % 10);
}

/// Appends CUP for `row` and `column` (from 1), in its shortest form.
inline void appendCursorPosition(std::string& out, int row, int column) {
  out += introducer;
  if (row != 1 || column != 1) {
    appendNumber(out, row);
    if (column != 1) {
      out += ';';
      appendNumber(out, column);
    }
  }
  out += 'H';
}

/// Appends CUF for `count` columns, in its shortest form.
inline void appendCursorForward(std::string& out, int count) {
  out += introducer;
  if (count != 1) appendNumber(out, count);
  out += 'C';
}

/// Appends one SGR sequence with `codes`, in order; nothing when there are none.
template <typename Codes>
void appendGraphicRendition(std::string& out, const Codes& codes) {
  if (std::empty(codes)) return;
  out += introducer;
  bool first = true;
  for (const int code : codes) {
    if (!first) out += ';';
    appendNumber(out, code);
    first = false;
  }
  out += 'm';
}

}  // namespace vorlix::sequences
