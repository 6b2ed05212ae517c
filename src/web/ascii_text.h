#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

// Header names, scheme words and parameter names of HTTP compare without regard to the case
// of ASCII letters; bytes outside ASCII compare as they are.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

constexpr bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i]))
      return false;
  }
  return true;
}

}  // namespace velmora
