#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Columns on a terminal: East Asian wide characters take two.
int DisplayWidth(std::string_view utf8);
// `utf8` cut or padded with blanks to exactly `width` columns.
std::string FitToWidth(std::string_view utf8, int width);

}  // namespace velmora
