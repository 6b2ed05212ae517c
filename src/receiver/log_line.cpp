#include "receiver/log_line.h"

#include <array>
#include <charconv>

namespace velmora {

std::string FormatLogLine(const LocalTimestamp& now, std::string_view message) {
  std::string line = "[";
  line += now.ShortDate;
  if (!now.AtMidnight) {
    line += ' ';
    line += now.LongTime;
  }
  line += "] ";
  line += message;
  return line;
}

std::string FormatLogNumber(double value, std::string_view decimalSeparator) {
  // The general format of to_chars, like printf's "%.15g", drops trailing zeros and does not
  // depend on the C library's locale.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, 15);
  std::string text(buffer.data(), result.ptr);
  if (const auto point = text.find('.'); point != std::string::npos) {
    text.replace(point, 1, decimalSeparator);
  }
  return text;
}

}  // namespace velmora
