#pragma once

#include <cstdint>
#include <string>

namespace vorlix {

/// An integer in the console's numeric output format: a sign position (a blank for 0 and above,
/// "-" below 0), the decimal digits without leading zeros, and one blank. 555 gives " 555 ",
/// -3 gives "-3 ".
std::string formatInteger(std::int16_t value);

}  // namespace vorlix
