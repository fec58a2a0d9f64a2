#pragma once

// Reading what a terminal is sent, for tests that replay the renderer's bytes or look at what a
// terminal shows: control sequences (ESC [ parameters final) and the colours that SGR sequences
// (final 'm') set.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace vorlix {

/// One control sequence: ESC [, parameter bytes (0x30 to 0x3f), intermediate bytes (0x20 to
/// 0x2f) and a final byte (0x40 to 0x7e).
struct ControlSequence {
  std::string_view parameters;
  std::string_view intermediates;
  char final = 0;
  std::size_t size = 0;  // its bytes, from the ESC to the final byte
};

/// The control sequence that starts at `bytes[at]`, or nullopt when none does: no ESC [ there,
/// a byte that belongs in no control sequence, or the bytes end before its final byte.
inline std::optional<ControlSequence> controlSequenceAt(std::string_view bytes, std::size_t at) {
  if (bytes.substr(at, 2) != "\x1b[") return std::nullopt;
  std::size_t end = at + 2;
  const auto skip = [&](char low, char high) {
    const std::size_t start = end;
    while (end < bytes.size() && bytes[end] >= low && bytes[end] <= high) ++end;
    return bytes.substr(start, end - start);
  };
  ControlSequence sequence;
  sequence.parameters = skip('\x30', '\x3f');
  sequence.intermediates = skip('\x20', '\x2f');
  if (end == bytes.size() || bytes[end] < '\x40' || bytes[end] > '\x7e') return std::nullopt;
  sequence.final = bytes[end];
  sequence.size = end + 1 - at;
  return sequence;
}

/// The numbers of a parameter string, separated by ';' or ':' (as in "38:5:196"), a missing one
/// counted as 0: "" gives {0}, "1;;5" gives {1, 0, 5}. Nullopt when it holds anything else
/// ("?25").
inline std::optional<std::vector<int>> numbersOf(std::string_view parameters) {
  std::vector<int> numbers{0};
  for (const char c : parameters) {
    if (c >= '0' && c <= '9') {
      numbers.back() = numbers.back() * 10 + (c - '0');
    } else if (c == ';' || c == ':') {
      numbers.push_back(0);
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

/// The colours and weight that SGR codes leave set, each colour as the SGR code that sets it:
/// foreground 30 to 37 or 90 to 97, background 40 to 47 or 100 to 107, 39 and 49 for the
/// terminal's own colours (as after a reset), and -1 for a 256-colour or direct colour.
struct SgrPen {
  int foreground = 39;
  int background = 49;
  bool bold = false;

  friend bool operator==(const SgrPen&, const SgrPen&) = default;
  friend std::ostream& operator<<(std::ostream& out, const SgrPen& pen) {
    return out << "{" << pen.foreground << ", " << pen.background << (pen.bold ? ", bold}" : "}");
  }
};

/// Applies the codes of one SGR sequence to `pen`, in order, and returns those it does not
/// know, which change nothing. 38 and 48 take their colour's codes with them (5 and an index,
/// or 2 and red, green and blue).
inline std::vector<int> applySgr(const std::vector<int>& codes, SgrPen& pen) {
  std::vector<int> unknown;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      pen = SgrPen{};
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97) || code == 39) {
      pen.foreground = code;
    } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107) || code == 49) {
      pen.background = code;
    } else if (code == 38 || code == 48) {
      (code == 38 ? pen.foreground : pen.background) = -1;
      const bool indexed = i + 1 < codes.size() && codes[i + 1] == 5;
      i += indexed ? 2 : 4;
    } else {
      unknown.push_back(code);
    }
  }
  return unknown;
}

}  // namespace vorlix
