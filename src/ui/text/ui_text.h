#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The core keeps its texts as code page 932 bytes; the windows show and take Unicode. These
// are the window side's only crossing points.
QString FromCp932(std::string_view cp932);
// The text as code page 932 bytes, or nothing when a character of it has no place in that
// code page (the caller tells the user rather than storing "?"). WAVE DASH and its siblings,
// which Linux input methods type, are taken as the characters Windows would have typed.
std::optional<std::string> ToCp932(const QString& text);

}  // namespace velmora
