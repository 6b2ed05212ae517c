/*
 * Turns a command record into the texts, icon and state image of its list row. PresentRow fills a
 * whole row by asking PresentColumn for each column, so a row and a single cell follow the same
 * rules. Only the overload for a changeable record computes missing derived texts.
 */
#include "session/row_presenter.h"

#include "command_table/command_category.h"

namespace velmora {

std::string PresentColumn(const TVelmoraCommands& record, int column) {
  switch (column) {
    case kColumnCategory: {
      const CommandKindTraits* traits = KindTraitsOf(record.Category);
      return traits ? std::string(traits->ShownAs) : std::string();
    }
    case kColumnMemo:
      return record.Memo;
    case kColumnCaption:
      return record.Caption;
    case kColumnCommand:
      return record.Command;
    case kColumnBeforeCommand:
      // Without a command the caption stands alone; caption "A" with command "b" gives "A (b)".
      if (record.BeforeCommand.empty())
        return record.BeforeCommandCaption;
      return record.BeforeCommandCaption + " (" + record.BeforeCommand + ")";
    case kColumnSubscription:
      return std::to_string(record.Subscription);
    case kColumnRemoteDataHash:
      return record.RemoteDataHash;
    default:
      return {};
  }
}

int PresentStateImage(const TVelmoraCommands& record) {
  // A find mark takes precedence over the learned image.
  if (record.Found)
    return kStateImageFound;
  // A record whose hash has not been computed yet is computed before it is shown.
  return record.RemoteDataHash.empty() || !record.HasLearnedSignal() ? kStateImageNone
                                                                     : kStateImageLearned;
}

CommandRow PresentRow(TVelmoraCommands& record) {
  if (record.RemoteDataHash.empty())
    record.UpdateDerivedTexts();
  // The cast selects the const overload; without it this function would call itself without end.
  return PresentRow(static_cast<const TVelmoraCommands&>(record));
}

CommandRow PresentRow(const TVelmoraCommands& record) {
  CommandRow row;
  for (int column = 0; column < kCommandColumnCount; ++column) {
    row.Texts[static_cast<std::size_t>(column)] = PresentColumn(record, column);
  }
  const CommandKindTraits* traits = KindTraitsOf(record.Category);
  row.KindIcon = traits ? traits->Icon : -1;
  row.StateImage = PresentStateImage(record);
  row.Category = record.Category;
  row.HotKey = record.HotKey;
  return row;
}

}  // namespace velmora
