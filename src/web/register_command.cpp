#include "web/register_command.h"

#include <utility>

namespace velmora {

namespace {

RegisterResult RegisterWithKey(CommandTable::Access& access, CommandPtr record,
                               const std::string& key) {
  if (const std::size_t row = access.FindRowByIdentityKey(key); row != CommandTable::kNoRow) {
    // The twin's key is unchanged by the copy (the new record has the same key), so the
    // index stays correct.
    CommandPtr twin = access.At(row);
    twin->CopyFrom(*record, false);
    access.MarkChanged(row);
    return {std::move(twin), true};
  }
  access.Append(record);
  return {std::move(record), false};
}

}  // namespace

RegisterResult RegisterCommand(CommandTable& table, CommandPtr record) {
  // The new record is nobody else's yet: its key is computed before taking the lock.
  const std::string key = record->IdentityKey();
  auto access = table.Lock();
  return RegisterWithKey(access, std::move(record), key);
}

RegisterResult RegisterCommand(CommandTable::Access& access, CommandPtr record) {
  const std::string key = record->IdentityKey();
  return RegisterWithKey(access, std::move(record), key);
}

CommandPtr FindFirstByIdentityKeyLinear(const std::vector<CommandPtr>& records,
                                        const std::string& key) {
  for (const CommandPtr& record : records) {
    if (record->IdentityKey() == key)
      return record;
  }
  return nullptr;
}

}  // namespace velmora
