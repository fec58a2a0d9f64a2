// Fuzzes parseNumber with any bytes as a typed line.
//
// Besides the sanitizers' own checks it holds the reader to its contract, with the C library's
// strtof as the reference for the value: blanks and tabs may stand anywhere and change nothing,
// an accepted value is finite and is strtof's correctly rounded value of the line (a zero always
// positive), an overflow is a number strtof also finds out of range, and any line that strtof
// reads whole as one decimal number is accepted or refused only as an overflow.

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "console/number_reader.h"
#include "fuzz/fuzz_check.h"

namespace {

using vorlix::NumberError;

// The line without blanks and tabs, with a D exponent marker written as E, so that strtof reads
// what parseNumber reads. Empty when the line holds a character outside a decimal number's.
std::string asDecimalText(std::string_view line, bool& onlyDecimalCharacters) {
  std::string text;
  onlyDecimalCharacters = true;
  for (const char c : line) {
    if (c == ' ' || c == '\t') continue;
    if (c == 'D' || c == 'd') {
      text += 'e';
    } else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e') {
      text += c;
    } else {
      onlyDecimalCharacters = false;
    }
  }
  return text;
}

struct Reference {
  bool readWhole = false;  // strtof read all of the text as one number
  bool overflow = false;
  float value = 0.0F;
};

Reference readWithStrtof(const std::string& text) {
  Reference reference;
  if (text.empty()) return reference;
  char* end = nullptr;
  errno = 0;
  reference.value = std::strtof(text.c_str(), &end);
  reference.readWhole = end == text.c_str() + text.size();
  reference.overflow = errno == ERANGE && std::isinf(reference.value);
  if (reference.value == 0.0F) reference.value = 0.0F;  // the reader's zero has no sign
  return reference;
}

bool sameResult(const std::variant<float, NumberError>& a,
                const std::variant<float, NumberError>& b) {
  if (a.index() != b.index()) return false;
  if (const float* value = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*value) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return std::get<NumberError>(a) == std::get<NumberError>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const auto result = vorlix::parseNumber(line);

  bool onlyDecimalCharacters = false;
  const std::string text = asDecimalText(line, onlyDecimalCharacters);
  std::string withoutBlanks;
  for (const char c : line) {
    if (c != ' ' && c != '\t') withoutBlanks += c;
  }
  FUZZ_CHECK(sameResult(result, vorlix::parseNumber(withoutBlanks)));

  const Reference reference = readWithStrtof(text);
  if (const float* value = std::get_if<float>(&result)) {
    FUZZ_CHECK(std::isfinite(*value));
    FUZZ_CHECK(!std::signbit(*value) || *value != 0.0F);
    FUZZ_CHECK(onlyDecimalCharacters);
    if (text.empty()) {
      FUZZ_CHECK(*value == 0.0F);
    } else {
      FUZZ_CHECK(reference.readWhole && !reference.overflow);
      FUZZ_CHECK(std::bit_cast<std::uint32_t>(*value) ==
                 std::bit_cast<std::uint32_t>(reference.value));
    }
  } else if (std::get<NumberError>(result) == NumberError::overflow) {
    FUZZ_CHECK(onlyDecimalCharacters && reference.readWhole && reference.overflow);
  } else if (onlyDecimalCharacters) {
    // Refused outright: strtof must not find one whole number either (it reads a few forms,
    // hexadecimal and "inf", that need characters outside the decimal ones).
    FUZZ_CHECK(!text.empty() && !reference.readWhole);
  }
  return 0;
}
