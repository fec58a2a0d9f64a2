#pragma once

#include <string_view>
#include <variant>

namespace vorlix {

/// Why a typed line was refused as a number.
enum class NumberError { redoFromStart, overflow };

/// The message shown for the refusal: "Redo from start" or "Overflow".
std::string_view errorMessage(NumberError error);

/// Reads a typed line as one decimal number.
///
/// Blanks and tabs anywhere in the line are ignored. What remains must be an optional sign,
/// digits with at most one decimal point (at least one digit), and optionally an exponent: one of
/// E e D d, an optional sign and at least one digit. An empty or all-blank line reads as 0.
/// Returns the number rounded to the nearest float; a number too small for a float reads as 0.
/// Refuses with NumberError::overflow a number beyond the float range, and with
/// NumberError::redoFromStart any other line (letters, a comma, a second number, trailing junk,
/// control or non-ASCII bytes). Takes time linear in the line's length and allocates nothing.
std::variant<float, NumberError> parseNumber(std::string_view line);

}  // namespace vorlix
