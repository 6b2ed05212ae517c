#include "cli/cli_text.h"

#include <algorithm>

#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

// Decodes one UTF-8 character at `pos`; returns its code point and advances `pos`.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  // Where char is signed, a lead byte such as 0xE3 would be negative and pass for a one-byte
  // character without this cast.
  const auto lead = static_cast<unsigned char>(text[pos]);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 3   ? lead & 0x07U
                : extra == 2 ? lead & 0x0FU
                : extra == 1 ? lead & 0x1FU
                             : lead;
  ++pos;
  // Each following byte adds six bits: E3 81 82 gives 3, then 0xC1, then 0x3042. A sequence cut
  // off by the end of the text stops there instead of reading past it.
  while (extra-- > 0 && pos < text.size()) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3FU);
  }
  return cp;
}

// The range ending at 0xFF60 leaves out the half-width katakana that follow it, which take one
// column.
bool IsWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

int DisplayWidth(std::string_view utf8) {
  int width = 0;
  for (std::size_t pos = 0; pos < utf8.size();)
    width += IsWide(NextCodePoint(utf8, pos)) ? 2 : 1;
  return width;
}

std::string FitToWidth(std::string_view utf8, int width) {
  std::string out;
  int used = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t start = pos;
    const int w = IsWide(NextCodePoint(utf8, pos)) ? 2 : 1;
    // A wide character that would straddle the edge is dropped whole and blanks fill the gap: at
    // width 4, "aああ" becomes "aあ" and one blank. `width` must not be negative, because the padding
    // count is converted to an unsigned type.
    if (used + w > width)
      break;
    out.append(utf8.substr(start, pos - start));
    used += w;
  }
  out.append(static_cast<std::size_t>(width - used), ' ');
  return out;
}

std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows, int maxWidth) {
  std::vector<int> widths;
  for (const std::vector<std::string>& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (std::size_t column = 0; column < row.size(); ++column)
      widths[column] = std::max(widths[column], std::min(DisplayWidth(row[column]), maxWidth));
  }
  std::string out;
  for (const std::vector<std::string>& row : rows) {
    std::string line;
    for (std::size_t column = 0; column < row.size(); ++column) {
      if (column > 0)
        line += "  ";
      // Nothing comes after the last column to be pushed out of line: it is never cut.
      line += column + 1 == row.size() ? row[column] : FitToWidth(row[column], widths[column]);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + '\n';
  }
  return out;
}

std::string TsvField(std::string_view cp932) {
  std::string text = Cp932ToUtf8(cp932);
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r')
      c = ' ';
  }
  return text;
}

}  // namespace velmora
