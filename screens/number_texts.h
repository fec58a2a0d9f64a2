#pragma once

// The numbers a record holds, 0 to 9999, written out once at build time for every batch format:
// the text box copies an entry whole, the CSV and JSON lines copy its digits.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorlix {

/// A number in the console's numeric output format (a sign position, the digits, one blank)
/// followed by blanks to fill 8 bytes, and the length of the number's text. The digits alone
/// are bytes[1] to bytes[size - 2].
struct NumberText {
  std::array<char, 8> bytes;
  std::uint8_t size;
};

inline constexpr int tabledNumbers = 10'000;
inline constexpr std::array<NumberText, tabledNumbers> numberTexts = [] {
  std::array<NumberText, tabledNumbers> texts{};
  for (int value = 0; value < tabledNumbers; ++value) {
    NumberText& text = texts[static_cast<std::size_t>(value)];
    text.bytes.fill(' ');
    char digits[4];
    int count = 0;
    for (int rest = value; count == 0 || rest > 0; rest /= 10) {
      digits[count++] = static_cast<char>('0' + rest % 10);
    }
    for (int i = 0; i < count; ++i)
      text.bytes[static_cast<std::size_t>(1 + i)] = digits[count - 1 - i];
    text.size = static_cast<std::uint8_t>(count + 2);
  }
  return texts;
}();

}  // namespace vorlix
