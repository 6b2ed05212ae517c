#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The notations of numbers in the settings file. Readers return nothing for a text they
// cannot read; the caller then takes the value's default.

// A signed 32-bit integer: decimal, or hexadecimal after "$", "0x" or "0X", with an optional
// sign before either. A decimal value outside the 32-bit range is unreadable; a hexadecimal
// value of up to 32 bits is taken as the 32-bit two's complement pattern ("$FFFFFFFF" is -1),
// so that a colour written in hexadecimal reads as the colour it names.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

// A finite decimal number with "." as the decimal point and an optional exponent, in any
// locale. Infinities, NaN and numbers beyond the range of a double are unreadable.
std::optional<double> ParseIniReal(std::string_view text);

// At most 15 significant digits, no trailing zeros, "." as the decimal point, an exponent
// only for very large or small numbers: the general notation of printf's "%.15g".
std::string FormatIniReal(double value);

}  // namespace velmora
