#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Columns on a terminal: East Asian wide characters take two.
int DisplayWidth(std::string_view utf8);
// `utf8` cut or padded with blanks to exactly `width` columns.
std::string FitToWidth(std::string_view utf8, int width);
// `rows` of UTF-8 cells as lines of a table on a terminal: each column as wide as its widest
// cell (in columns, wide characters counting two; a cell wider than `maxWidth` is cut to it),
// two blanks between columns, the last column neither padded nor cut.
std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows, int maxWidth);
// A code page 932 text as one field of a tab-separated line, in UTF-8: tabs and line breaks
// inside it, which would break the one-line-per-record format, become blanks.
std::string TsvField(std::string_view cp932);

}  // namespace velmora
