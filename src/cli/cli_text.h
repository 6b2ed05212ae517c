#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Columns on a terminal: East Asian wide characters take two.
int DisplayWidth(std::string_view utf8);
// `utf8` cut or padded with blanks to exactly `width` columns.
std::string FitToWidth(std::string_view utf8, int width);
// A code page 932 text as one field of a tab-separated line, in UTF-8: tabs and line breaks
// inside it, which would break the one-line-per-record format, become blanks.
std::string TsvField(std::string_view cp932);

}  // namespace velmora
