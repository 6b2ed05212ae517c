#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Conversion between the core's code page 932 bytes and UTF-8 at the program's edges.
// Bytes that do not convert become U+FFFD on the way to UTF-8; characters that code page 932
// cannot hold become "?" on the way back.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// True when every character of `utf8` converts to code page 932 exactly.
bool IsCp932Representable(std::string_view utf8);

}  // namespace velmora
