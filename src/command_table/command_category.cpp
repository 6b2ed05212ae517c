#include "command_table/command_category.h"

#include <array>

#include "common/core_texts.h"

namespace velmora {

std::optional<CategoryInfo> CategoryInfoOf(int category) {
  static constexpr std::array<CategoryInfo, kCategoryCount> kInfos{{
      {kTextTunerSelect, 0, 0},
      {kTextControl, 2, 0},
      {kTextExtendedControl, 3, 1},
      {kTextChannelSelect, 1, 0},
      {kTextTest, 4, 2},
      {kTextMultiControl, 5, 3},
      {kTextExecute, 6, 4},
      {kTextHotKey, 7, 5},
  }};
  if (category < 0 || category >= kCategoryCount)
    return std::nullopt;
  return kInfos[static_cast<std::size_t>(category)];
}

}  // namespace velmora
