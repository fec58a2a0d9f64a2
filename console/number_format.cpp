#include "console/number_format.h"

#include <charconv>
#include <cstdlib>

namespace vorlix {

std::string formatInteger(std::int16_t value) {
  // Sign position, at most five digits, trailing blank.
  char buffer[8];
  buffer[0] = value < 0 ? '-' : ' ';
  // Widened first: the magnitude of -32768 does not fit in 16 bits.
  const int magnitude = std::abs(static_cast<int>(value));
  char* const end = std::to_chars(buffer + 1, buffer + sizeof buffer - 1, magnitude).ptr;
  *end = ' ';
  return std::string(buffer, end + 1);
}

}  // namespace vorlix
