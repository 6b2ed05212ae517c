#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// What the readers of remote files share in reading their text.

// Without the blanks (spaces, tabs, a CR of CR LF) at either end.
std::string_view TrimBlanks(std::string_view text);

// A whole number as C writes it (and lircd and TOML keymaps read it): 0x for hexadecimal, a
// leading 0 for octal, else decimal; no sign, nothing after it.
std::optional<std::uint64_t> CNumber(std::string_view text);

// The value in hexadecimal digits, an even number of them ("0a", "61d601").
std::string HexDigits(std::uint64_t value, bool upperCase = false);

// The lines of a text one after another, without their line ends, counted from 1.
class TextLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line);
  std::uint32_t Number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::uint32_t number_ = 0;
};

}  // namespace velmora
