#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// The kind of a command: the value of TVelmoraCommands::Category.
enum TCommandCategory : std::uint8_t {
  ccTunerSelect = 0,
  ccControl = 1,
  ccExtendedControl = 2,
  ccChannelSelect = 3,
  ccTest = 4,
  ccMultiControl = 5,
  ccExecute = 6,
  ccHotKey = 7,
};

inline constexpr int kCategoryCount = 8;

struct CategoryInfo {
  std::string_view ShownAs;  // code page 932: the text of the list's first column
  int icon;                  // index of the kind's small image in the list
  int ScanMethod;            // the Method that the command scan gives this kind
};

// Kinds 8 and above come only from a hand-edited file; they have no text and no icon.
std::optional<CategoryInfo> CategoryInfoOf(int category);

}  // namespace velmora
