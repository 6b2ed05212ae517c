/*
 * Finds the command that edited remote data belongs to, then stores the data and marks the change
 * under the same table access.
 */
#include "ui/main_window/edited_data_store.h"

#include <algorithm>

namespace velmora {

std::optional<std::string> StoreRemoteData(CommandTable& table, const CommandPtr& record,
                                           const RemoteDataBlock& data) {
  if (!record)
    return std::nullopt;
  auto access = table.Lock();
  const auto& records = access.Records();
  // The identity key is consulted only when the table no longer lists this very object.
  CommandPtr target = std::find(records.begin(), records.end(), record) != records.end()
                          ? record
                          : access.FindByIdentityKey(record->IdentityKey());
  if (!target)
    return record->Caption;
  target->SetRemoteData(data);
  access.MarkChanged(target);
  return std::nullopt;
}

}  // namespace velmora
