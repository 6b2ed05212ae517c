#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The core's words to the user (find results, the connection test, scan and file errors, the
// popup's viewer states, the kinds' names in the list's first column) in English, for the front ends to show to users who do not read Japanese.
// `cp932` is a message as the core made it, its "%s" and "%d" filled in; the English keeps
// what was filled in. Any other text (a caption, a name, a message of the recorder) comes back
// as it is. The English is ASCII, so the result is code page 932 as well.
std::string EnglishCoreMessage(std::string_view cp932);

}  // namespace velmora
