/*
 * Answers what a command kind means by using its number as the index into a constant table, with a
 * range check in front.
 */
#include "command_table/command_category.h"

#include <array>

#include "common/core_texts.h"

namespace velmora {

const CommandKindTraits* KindTraitsOf(int category) {
  using Cell = CommandCellEdit;
  // Rows stand in the order of TCommandCategory, since position alone ties a row to its kind.
  // Being static, the table outlives every pointer handed out.
  static constexpr std::array<CommandKindTraits, kCategoryCount> kTraits{{
      // ShownAs, Icon, ScanMethod, CommandCell, TunerBound, KeyedByCaption
      {kTextTunerSelect, 0, 0, Cell::kNone, false, false},
      {kTextControl, 2, 0, Cell::kNone, true, false},
      {kTextExtendedControl, 3, 1, Cell::kNone, false, false},
      {kTextChannelSelect, 1, 0, Cell::kNone, true, false},
      {kTextTest, 4, 2, Cell::kNone, false, false},
      {kTextMultiControl, 5, 3, Cell::kNone, false, false},
      {kTextExecute, 6, 4, Cell::kCommandLine, false, true},
      {kTextHotKey, 7, 5, Cell::kHotKey, false, true},
  }};
  if (category < 0 || category >= kCategoryCount)
    return nullptr;
  return &kTraits[static_cast<std::size_t>(category)];
}

}  // namespace velmora
