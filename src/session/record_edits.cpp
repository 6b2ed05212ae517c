/*
 * Changes one record per call. The setters hand Modify() a function that alters the record, while
 * StoreRemoteData() holds the table's lock itself, from finding the target to marking it changed.
 */
#include "session/record_edits.h"

#include <algorithm>
#include <utility>

namespace velmora {

void RecordEdits::SetMemo(const CommandPtr& record, std::string text) {
  table_.Modify(record, [&text](TVelmoraCommands& r) { r.Memo = std::move(text); });
}

void RecordEdits::SetCommandLine(const CommandPtr& record, std::string text) {
  table_.Modify(record, [&text](TVelmoraCommands& r) { r.Command = std::move(text); });
}

void RecordEdits::SetHotKey(const CommandPtr& record, std::int32_t hotKey, std::string name) {
  // Both fields change in one Modify() call, so the key and the name shown for it stay together.
  table_.Modify(record, [&](TVelmoraCommands& r) {
    r.HotKey = hotKey;
    r.Command = std::move(name);
  });
}

std::optional<std::string> RecordEdits::StoreRemoteData(const CommandPtr& record,
                                                        const RemoteDataBlock& data) {
  if (!record)
    return std::nullopt;
  auto access = table_.Lock();
  const auto& records = access.Records();
  // The same object is preferred; the identity key is the fallback for a table rebuilt in the
  // meantime.
  const CommandPtr target = std::find(records.begin(), records.end(), record) != records.end()
                                ? record
                                : access.FindByIdentityKey(record->IdentityKey());
  if (!target)
    return record->Caption;
  target->SetRemoteData(data);
  // This write does not go through Modify(), so the change must be reported here, while the lock
  // is still held.
  access.MarkChanged(target);
  return std::nullopt;
}

}  // namespace velmora
