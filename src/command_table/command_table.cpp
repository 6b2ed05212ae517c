/*
 * Keeps the shared list of command records and tells listeners about changes to it. Changes to
 * rows go through an Access, which notes them while it holds the lock; its destructor releases the
 * lock and then passes them to Tell. Clear and PrepareToShow take the mutex directly. Lookup by
 * identity key uses an index that is rebuilt at the next search after it was invalidated.
 * Listeners have separate locks, so a callback can read the table.
 */
#include "command_table/command_table.h"

#include <algorithm>

namespace velmora {

// The changes are worked out while the lock is held, because they depend on the table's size. With
// 10 rows before and two appended, listeners hear First 10, Count 2.
CommandTable::Access::~Access() {
  std::vector<TableChange> changes;
  if (appendedFrom_ != kNoRow) {
    changes.push_back(
        {TableChange::Kind::kRowsAppended, appendedFrom_, table_.records_.size() - appendedFrom_});
  }
  // A row marked several times is told once, and rows are told in ascending order.
  std::sort(changedRows_.begin(), changedRows_.end());
  changedRows_.erase(std::unique(changedRows_.begin(), changedRows_.end()), changedRows_.end());
  for (const std::size_t row : changedRows_) {
    // A row appended under this same lock is told as appended, not as changed.
    if (appendedFrom_ == kNoRow || row < appendedFrom_)
      changes.push_back({TableChange::Kind::kRowChanged, row, 1});
  }
  // The mutex is not recursive, so a listener reading the table from Tell would deadlock if it
  // were still held.
  lock_.unlock();
  if (!changes.empty())
    table_.Tell(changes);
}

// Only the first append notes where the new rows start; later ones extend the same range. The
// record must not be null, as indexing and copying dereference it.
void CommandTable::Access::Append(CommandPtr record) {
  if (appendedFrom_ == kNoRow)
    appendedFrom_ = table_.records_.size();
  table_.AppendLocked(std::move(record));
}

CommandPtr CommandTable::Access::FindByIdentityKey(const std::string& key) {
  const std::size_t row = table_.FindLocked(key);
  return row == kNoRow ? nullptr : table_.records_[row];
}

std::size_t CommandTable::Access::FindRowByIdentityKey(const std::string& key) {
  return table_.FindLocked(key);
}

void CommandTable::Access::MarkChanged(std::size_t row) {
  // kNoRow is the largest size_t and fails this test, which is how a record that has left the
  // table is passed over.
  if (row < table_.records_.size())
    changedRows_.push_back(row);
}

void CommandTable::Access::MarkChanged(const CommandPtr& record) {
  MarkChanged(table_.RowOfLocked(record.get()));
}

std::size_t CommandTable::Count() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

CommandPtr CommandTable::At(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < records_.size() ? records_[index] : nullptr;
}

void CommandTable::Append(CommandPtr record) {
  // The temporary Access ends with this statement, so listeners have been told by the time Append
  // returns.
  Lock().Append(std::move(record));
}

std::vector<CommandPtr> CommandTable::Snapshot() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::size_t CommandTable::RowOf(const TVelmoraCommands* record) const {
  std::lock_guard lock(mutex_);
  return RowOfLocked(record);
}

void CommandTable::Clear() {
  // Declared outside the locked block, so records that nobody else holds are destroyed after the
  // mutex is released.
  std::vector<CommandPtr> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(records_);
    keyIndex_.clear();
    indexValid_ = false;
  }
  Tell({{TableChange::Kind::kReset, 0, 0}});
}

std::optional<TVelmoraCommands> CommandTable::CopyOf(std::size_t row) const {
  std::lock_guard lock(mutex_);
  if (row >= records_.size())
    return std::nullopt;
  return *records_[row];
}

std::optional<TVelmoraCommands> CommandTable::CopyOf(const CommandPtr& record) const {
  if (!record)
    return std::nullopt;
  // The caller's pointer keeps the record alive, but only the lock keeps another thread from
  // changing its fields during the copy.
  std::lock_guard lock(mutex_);
  return *record;
}

std::vector<TVelmoraCommands> CommandTable::CopyAll() const {
  std::lock_guard lock(mutex_);
  std::vector<TVelmoraCommands> copies;
  copies.reserve(records_.size());
  for (const CommandPtr& record : records_)
    copies.push_back(*record);
  return copies;
}

bool CommandTable::ReadRow(std::size_t row,
                           const std::function<void(const TVelmoraCommands&)>& read) const {
  std::lock_guard lock(mutex_);
  if (row >= records_.size())
    return false;
  // `read` runs with the mutex held and must not call a table method that locks, or it would
  // deadlock.
  read(*records_[row]);
  return true;
}

void CommandTable::Modify(const CommandPtr& record,
                          const std::function<void(TVelmoraCommands&)>& change) {
  if (!record)
    return;
  auto access = Lock();
  // The old data and key are kept to find out what `change` touched. `change` runs under the lock,
  // so it must not call back into the table.
  const RemoteDataBlock data = record->RemoteData;
  const std::string key = IdentityKeyText(*record);
  change(*record);
  // The derived texts are computed again only when the data differs or they never were computed;
  // an edited caption alone does not cause it.
  if (record->RemoteData != data || record->RemoteDataHash.empty())
    record->UpdateDerivedTexts();
  if (IdentityKeyText(*record) != key)
    access.InvalidateIndex();
  access.MarkChanged(record);
}

void CommandTable::SetRemoteData(const CommandPtr& record, const RemoteDataBlock& data) {
  Modify(record, [&data](TVelmoraCommands& r) { r.RemoteData = data; });
}

bool CommandTable::PrepareToShow(std::size_t row) {
  std::lock_guard lock(mutex_);
  if (row >= records_.size())
    return false;
  // Not told as a change: what the row shows stays the same.
  if (records_[row]->RemoteDataHash.empty())
    records_[row]->UpdateDerivedTexts();
  return true;
}

void CommandTable::ClearFoundMarks() {
  auto access = Lock();
  for (std::size_t row = 0; row < access.Count(); ++row) {
    if (access.At(row)->Found) {
      access.At(row)->Found = false;
      access.MarkChanged(row);
    }
  }
}

int CommandTable::Subscribe(Listener listener) {
  std::lock_guard lock(listenersMutex_);
  const int id = nextListenerId_++;
  auto subscription = std::make_shared<Subscription>();
  subscription->Call = std::move(listener);
  listeners_.emplace_back(id, std::move(subscription));
  return id;
}

// An unknown id, or one already removed, is ignored.
void CommandTable::Unsubscribe(int id) {
  std::shared_ptr<Subscription> gone;
  {
    std::lock_guard lock(listenersMutex_);
    const auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto& entry) { return entry.first == id; });
    if (found == listeners_.end())
      return;
    // The entry leaves the list first and its call lock is taken only after listenersMutex_ is
    // free. A running listener may itself subscribe or unsubscribe, and holding both locks here
    // could deadlock with it.
    gone = std::move(found->second);
    listeners_.erase(found);
  }
  // Waits for a call under way on another thread; on the listener's own thread it goes through.
  std::lock_guard call(gone->CallMutex);
  gone->Active = false;
}

void CommandTable::Tell(const std::vector<TableChange>& changes) {
  // Working on a copy of the list lets listeners subscribe or unsubscribe during the calls, and
  // the shared pointers keep a removed entry alive until the loop is done with it.
  std::vector<std::shared_ptr<Subscription>> listeners;
  {
    std::lock_guard lock(listenersMutex_);
    for (const auto& entry : listeners_)
      listeners.push_back(entry.second);
  }
  for (const auto& subscription : listeners) {
    std::lock_guard call(subscription->CallMutex);
    for (const TableChange& change : changes) {
      // Tested before each change, since the listener may have unsubscribed itself during the
      // previous one.
      if (!subscription->Active)
        break;
      subscription->Call(change);
    }
  }
}

void CommandTable::AppendLocked(CommandPtr record) {
  records_.push_back(std::move(record));
  // An invalid index needs no entry, as the next search rebuilds it from all records.
  if (indexValid_)
    keyIndex_.try_emplace(records_.back()->IdentityKey(), records_.size() - 1);
}

std::size_t CommandTable::FindLocked(const std::string& key) {
  if (!indexValid_) {
    keyIndex_.clear();
    for (std::size_t i = 0; i < records_.size(); ++i) {
      // try_emplace leaves an existing key alone, so with the same key at rows 2 and 7 the search
      // finds row 2, the one that takes precedence.
      keyIndex_.try_emplace(records_[i]->IdentityKey(), i);
    }
    indexValid_ = true;
  }
  const auto found = keyIndex_.find(key);
  return found == keyIndex_.end() ? kNoRow : found->second;
}

std::size_t CommandTable::RowOfLocked(const TVelmoraCommands* record) const {
  // Compares addresses, not contents, so two records with equal fields remain distinct.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].get() == record)
      return i;
  }
  return kNoRow;
}

}  // namespace velmora
