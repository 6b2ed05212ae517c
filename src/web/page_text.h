#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Small tests on token texts shared by the readers of the recorder's pages. Tag names are
// compared case-insensitively at the start of a tag's text; "holds" is a case-sensitive
// search anywhere in it.

// True when `tagText` starts with `name` (lower-case ASCII), in either letter case.
bool TagStartsWith(std::string_view tagText, std::string_view name);

// A link: a tag whose text begins with the letter a in either case.
inline bool IsLinkTag(std::string_view tagText) {
  return TagStartsWith(tagText, "a");
}

inline bool Holds(std::string_view text, std::string_view marker) {
  return text.find(marker) != std::string_view::npos;
}

// "cnt?d=" followed by the leading digits of the (at most) two characters after the first
// "cnt?d=" in `tagText`, which must hold it.
std::string TunerPageOf(std::string_view tagText);

}  // namespace velmora
