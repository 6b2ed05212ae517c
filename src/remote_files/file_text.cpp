/*
 * Small helpers for the readers of remote files: they trim text, convert numbers both ways and cut
 * a text into numbered lines. Views given back point into the caller's text, which must outlive
 * them.
 */
#include "remote_files/file_text.h"

#include <cerrno>
#include <cstdlib>

namespace velmora {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::optional<std::uint64_t> CNumber(std::string_view text) {
  const std::string digits(text);
  if (digits.empty() || digits[0] == '-' || digits[0] == '+' || digits[0] == ' ')
    return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const std::uint64_t value = std::strtoull(digits.c_str(), &end, 0);
  // The end test refuses what strtoull leaves unread: "08" stops after its 0, since 8 is no octal
  // digit. errno, cleared above, tells an overflow.
  if (errno != 0 || end != digits.c_str() + digits.size())
    return std::nullopt;
  return value;
}

std::string HexDigits(std::uint64_t value, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  // Runs once even for 0, which thus gives one digit and, padded, "00".
  do {
    out.insert(out.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (out.size() % 2 == 1)
    out.insert(out.begin(), '0');
  return out;
}

bool TextLines::Next(std::string_view& line) {
  if (at_ >= text_.size())
    return false;
  const std::size_t end = text_.find('\n', at_);
  const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
  line = text_.substr(at_, stop - at_);
  // One past the end after a last line without "\n", hence the >= above; a final "\n" adds no
  // empty line.
  at_ = stop + 1;
  ++number_;
  return true;
}

}  // namespace velmora
