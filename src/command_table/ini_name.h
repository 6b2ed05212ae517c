#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

// Section names and keys of the settings file are compared without regard to the letter case of
// ASCII letters; the second byte of a double-byte character of code page 932 is never folded.
// Both functors are transparent, so maps keyed by std::string look up string_views.
struct IniNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const;
};

struct IniNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace velmora
