#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Columns on a terminal: East Asian wide characters take two.
int DisplayWidth(std::string_view utf8);
// `utf8` cut or padded with blanks to exactly `width` columns.
std::string FitToWidth(std::string_view utf8, int width);
// Bytes as upper-case hexadecimal pairs.
std::string HexText(const unsigned char* data, std::size_t size);

}  // namespace velmora
