#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "command_table/velmora_command.h"

namespace velmora {

using CommandPtr = std::shared_ptr<TVelmoraCommands>;

// The ordered table of commands: row i of the command list is record i, and the order is the
// order of precedence in matching. Shared by the main thread and the receive thread.
//
// One mutex guards the vector and the fields of every record in it; it is held only for short
// operations and never while handing work to another thread. Records are shared pointers, so a
// record dropped by Clear() stays alive for as long as a matching pass still holds it.
class CommandTable {
 public:
  // Holds the table lock for its lifetime. Everything that reads or writes records shared
  // with another thread goes through one of these.
  class Access {
   public:
    std::size_t Count() const { return table_.records_.size(); }
    const CommandPtr& At(std::size_t index) const { return table_.records_[index]; }
    const std::vector<CommandPtr>& Records() const { return table_.records_; }
    void Append(CommandPtr record) { table_.AppendLocked(std::move(record)); }
    // The first record whose identity key is `key`, or null; an index keeps it fast.
    CommandPtr FindByIdentityKey(const std::string& key) { return table_.FindLocked(key); }
    // Call after changing a field that enters a record's identity key.
    void InvalidateIndex() { table_.indexValid_ = false; }

   private:
    friend class CommandTable;
    explicit Access(CommandTable& table) : table_(table), lock_(table.mutex_) {}
    CommandTable& table_;
    std::unique_lock<std::mutex> lock_;
  };

  CommandTable() = default;
  CommandTable(const CommandTable&) = delete;
  CommandTable& operator=(const CommandTable&) = delete;

  Access Lock() { return Access(*this); }

  // One-call conveniences; each takes the lock for that call only.
  std::size_t Count() const;
  CommandPtr At(std::size_t index) const;  // null when out of range
  void Append(CommandPtr record);
  std::vector<CommandPtr> Snapshot() const;
  // Drops every record. Listeners (the holders of LearningTarget and EditedCommand) run
  // afterwards, without the lock.
  void Clear();
  void AddClearListener(std::function<void()> listener);

 private:
  void AppendLocked(CommandPtr record);
  CommandPtr FindLocked(const std::string& key);

  mutable std::mutex mutex_;
  std::vector<CommandPtr> records_;
  // Identity key -> index of the first record with that key; built on first use.
  std::unordered_map<std::string, std::size_t> keyIndex_;
  bool indexValid_ = false;
  std::vector<std::function<void()>> clearListeners_;
};

}  // namespace velmora
