#include "command_table/command_table.h"

namespace velmora {

std::size_t CommandTable::Count() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

CommandPtr CommandTable::At(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < records_.size() ? records_[index] : nullptr;
}

void CommandTable::Append(CommandPtr record) {
  std::lock_guard lock(mutex_);
  AppendLocked(std::move(record));
}

std::vector<CommandPtr> CommandTable::Snapshot() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void CommandTable::Clear() {
  std::vector<CommandPtr> dropped;
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(records_);
    keyIndex_.clear();
    indexValid_ = false;
    listeners = clearListeners_;
  }
  for (const auto& listener : listeners) listener();
}

void CommandTable::AddClearListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  clearListeners_.push_back(std::move(listener));
}

void CommandTable::AppendLocked(CommandPtr record) {
  records_.push_back(std::move(record));
  if (indexValid_) keyIndex_.try_emplace(records_.back()->IdentityKey(), records_.size() - 1);
}

CommandPtr CommandTable::FindLocked(const std::string& key) {
  if (!indexValid_) {
    keyIndex_.clear();
    for (std::size_t i = 0; i < records_.size(); ++i) {
      keyIndex_.try_emplace(records_[i]->IdentityKey(), i);
    }
    indexValid_ = true;
  }
  const auto found = keyIndex_.find(key);
  return found == keyIndex_.end() ? nullptr : records_[found->second];
}

}  // namespace velmora
