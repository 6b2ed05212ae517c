/*
 * Converts numbers between the settings file's text and C++ values. Integers go through
 * ParseMagnitude, which knows no sign, with ParseIniInteger handling sign, prefix and range around
 * it; reals use std::from_chars and std::to_chars, which ignore the locale.
 */
#include "command_table/ini_value.h"

#include <charconv>
#include <cmath>

namespace velmora {
namespace {

// Digits of `base` only, at least one; nothing when a digit is missing or the magnitude
// exceeds `limit`.
std::optional<std::uint64_t> ParseMagnitude(std::string_view digits, int base,
                                            std::uint64_t limit) {
  // Reached for an empty text, but also for a lone "-" or "$", whose sign or prefix is already
  // removed.
  if (digits.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    }
    if (digit < 0 || digit >= base)
      return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Checked per digit, so that a long run of digits cannot overflow the accumulator.
    if (value > limit)
      return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.starts_with('$') || text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(text.front() == '$' ? 1 : 2);
    const auto magnitude = ParseMagnitude(text, 16, 0xFFFFFFFFULL);
    if (!magnitude)
      return std::nullopt;
    auto bits = static_cast<std::uint32_t>(*magnitude);
    // Unsigned subtraction wraps modulo 2^32, so "-$1" becomes 0xFFFFFFFF and is returned as -1.
    if (negative)
      bits = 0U - bits;
    return static_cast<std::int32_t>(bits);
  }
  // The negative range reaches one further: "-2147483648" is readable, "2147483648" is not.
  const auto magnitude = ParseMagnitude(text, 10, negative ? 0x80000000ULL : 0x7FFFFFFFULL);
  if (!magnitude)
    return std::nullopt;
  // In 64 bits the magnitude 0x80000000 can be negated without overflow.
  const auto value = static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<double> ParseIniReal(std::string_view text) {
  // from_chars takes no "+"; a second sign after it stays unreadable.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-') || text.starts_with('+'))
      return std::nullopt;
  }
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // from_chars stops at the first character it cannot use, so "1.5x" is caught by `stop != end`.
  // It does accept "inf" and "nan", which only the isfinite test turns away.
  if (error != std::errc() || stop != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string FormatIniReal(double value) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  if (error != std::errc())
    return "0";
  // to_chars writes no terminating zero, so the string is built from the two ends.
  return std::string(buffer, end);
}

}  // namespace velmora
