#include "console/number_reader.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace vorlix {
namespace {

// Exponents and digit counts are clamped to this magnitude while a line is read. It is far
// beyond the digit count of any line that fits in memory, so adding a clamped exponent to clamped
// counts neither overflows an int64 nor changes an overflow or underflow decision.
constexpr std::int64_t countLimit = 100'000'000'000'000'000;

// Rounding a decimal to a float depends only on its first 113 significant digits (the most that
// an exact halfway point between two floats has) and on whether any nonzero digit follows them.
// Keeping a few more and standing in a single 1 for the rest rounds the same way.
constexpr std::size_t keptDigits = 120;

// Decimal exponents, of the first significant digit, outside this range need no conversion:
// from 10^39 up everything is beyond the largest float (about 3.4e38), and below 10^-46
// everything is under half the smallest subnormal (about 1.4e-45) and rounds to 0.
constexpr std::int64_t largestConvertedExponent = 38;
constexpr std::int64_t smallestConvertedExponent = -46;

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isExponentMarker(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

constexpr std::int64_t saturatingIncrement(std::int64_t count) {
  return count < countLimit ? count + 1 : count;
}

constexpr std::int64_t saturatingAppendDigit(std::int64_t value, char digit) {
  const std::int64_t next = value * 10 + (digit - '0');
  return next < countLimit ? next : countLimit;
}

// Walks the characters of a line, stepping over blanks and tabs.
class BlankSkippingCursor {
 public:
  explicit BlankSkippingCursor(std::string_view line) : line_(line) { skipBlanks(); }

  bool atEnd() const { return position_ == line_.size(); }
  // The current character; only valid when not atEnd().
  char peek() const { return line_[position_]; }
  void advance() {
    ++position_;
    skipBlanks();
  }
  // Steps over the current character if it is `c`.
  bool accept(char c) {
    if (atEnd() || peek() != c) return false;
    advance();
    return true;
  }

 private:
  void skipBlanks() {
    while (!atEnd() && isBlank(line_[position_])) ++position_;
  }

  std::string_view line_;
  std::size_t position_ = 0;
};

// A well-formed number, reduced to what the conversion needs.
struct DecimalNumber {
  bool negative = false;
  // The significant digits, from the first nonzero one; at most keptDigits of them.
  std::array<char, keptDigits> digits{};
  std::size_t digitCount = 0;
  // Whether a nonzero digit followed the kept ones.
  bool droppedNonzero = false;
  // The power of ten of the first significant digit (clamped); meaningless when digitCount is 0.
  std::int64_t leadingExponent = 0;
};

class NumberScanner {
 public:
  explicit NumberScanner(std::string_view line) : cursor_(line) {}

  // Fills `number` from the line; false when the line is not exactly one number. An empty line
  // leaves `number` zero.
  bool scan(DecimalNumber& number) {
    if (cursor_.atEnd()) return true;
    number.negative = cursor_.accept('-');
    if (!number.negative) cursor_.accept('+');
    if (!scanMantissa(number)) return false;
    std::int64_t exponent = 0;
    if (!cursor_.atEnd() && isExponentMarker(cursor_.peek())) {
      cursor_.advance();
      if (!scanExponent(exponent)) return false;
    }
    if (!cursor_.atEnd()) return false;
    // The first significant digit stands at position firstSignificant_ among the mantissa's
    // digits, integerDigits_ of which come before the point.
    number.leadingExponent = integerDigits_ - 1 - firstSignificant_ + exponent;
    return true;
  }

 private:
  bool scanMantissa(DecimalNumber& number) {
    bool seenPoint = false;
    bool seenDigit = false;
    while (!cursor_.atEnd()) {
      const char c = cursor_.peek();
      if (c == '.' && !seenPoint) {
        seenPoint = true;
      } else if (isDigit(c)) {
        seenDigit = true;
        addDigit(c, seenPoint, number);
      } else {
        break;
      }
      cursor_.advance();
    }
    return seenDigit;
  }

  void addDigit(char digit, bool afterPoint, DecimalNumber& number) {
    if (!afterPoint) integerDigits_ = saturatingIncrement(integerDigits_);
    const bool significant = number.digitCount > 0 || digit != '0';
    if (!significant) {
      firstSignificant_ = saturatingIncrement(firstSignificant_);
    } else if (number.digitCount < keptDigits) {
      number.digits[number.digitCount++] = digit;
    } else if (digit != '0') {
      number.droppedNonzero = true;
    }
  }

  bool scanExponent(std::int64_t& exponent) {
    const bool negative = cursor_.accept('-');
    if (!negative) cursor_.accept('+');
    bool seenDigit = false;
    while (!cursor_.atEnd() && isDigit(cursor_.peek())) {
      seenDigit = true;
      exponent = saturatingAppendDigit(exponent, cursor_.peek());
      cursor_.advance();
    }
    if (negative) exponent = -exponent;
    return seenDigit;
  }

  BlankSkippingCursor cursor_;
  std::int64_t integerDigits_ = 0;
  std::int64_t firstSignificant_ = 0;
};

// Rounds a number whose leading exponent lies in the converted range to the nearest float.
std::variant<float, NumberError> convert(const DecimalNumber& number) {
  // Written as "-d.ddd[1]e-XX": sign, kept digits, the stand-in digit, the exponent.
  std::array<char, keptDigits + 16> text{};
  char* out = text.data();
  if (number.negative) *out++ = '-';
  *out++ = number.digits[0];
  *out++ = '.';
  for (std::size_t i = 1; i < number.digitCount; ++i) *out++ = number.digits[i];
  if (number.droppedNonzero) *out++ = '1';
  *out++ = 'e';
  char* const end = text.data() + text.size();
  out = std::to_chars(out, end, number.leadingExponent).ptr;

  float value = 0.0F;
  // The text is well formed by construction, so the only error left is a range error.
  const std::from_chars_result result =
      std::from_chars(text.data(), out, value, std::chars_format::scientific);
  if (result.ec == std::errc::result_out_of_range) {
    // Near the edges of the range: the sign of the exponent says which edge it was.
    if (number.leadingExponent > 0) return NumberError::overflow;
    return 0.0F;
  }
  return value;
}

}  // namespace

std::string_view errorMessage(NumberError error) {
  switch (error) {
    case NumberError::redoFromStart:
      return "Redo from start";
    case NumberError::overflow:
      return "Overflow";
  }
  return "Redo from start";
}

std::variant<float, NumberError> parseNumber(std::string_view line) {
  DecimalNumber number;
  if (!NumberScanner(line).scan(number)) return NumberError::redoFromStart;
  // Zero, and anything too small for a float, reads as a plain 0 whatever its sign.
  if (number.digitCount == 0 || number.leadingExponent < smallestConvertedExponent) return 0.0F;
  if (number.leadingExponent > largestConvertedExponent) return NumberError::overflow;
  return convert(number);
}

}  // namespace vorlix
