#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "command_table/velmora_command.h"

namespace velmora {

using CommandPtr = std::shared_ptr<TVelmoraCommands>;

// What changed in the table, as its listeners hear it.
struct TableChange {
  enum class Kind {
    kReset,         // cleared (or replaced as a whole): read the table afresh
    kRowsAppended,  // rows [First, First + Count) were appended
    kRowChanged,    // a field of the record at row First changed (learned data, Found, edits)
  };
  Kind What = Kind::kReset;
  std::size_t First = 0;
  std::size_t Count = 0;
  friend bool operator==(const TableChange&, const TableChange&) = default;
};

// The ordered table of commands: row i of the command list is record i, and the order is the
// order of precedence in matching. Shared by the main thread and the receive thread.
//
// One mutex guards the vector and the fields of every record in it; it is held only for short
// operations and never while handing work to another thread. Records are shared pointers, so a
// record dropped by Clear() stays alive for as long as a matching pass still holds it.
//
// Listeners hear every change after the lock has been released, on the thread that made the
// change; a view hands them on to its own thread. A listener may read the table but must not
// change it.
//
// The core's parts that work through many records at once (matching, the scan, loading and
// saving) hold the lock through Lock() or Read(). Everything else, the front ends above all,
// reads copies (CopyOf, CopyAll) and writes through the mutators (Modify, SetRemoteData), which
// keep what is derived from a record up to date; they never hold the lock themselves.
class CommandTable {
 public:
  // Holds the table lock for its lifetime. Everything that reads or writes records shared
  // with another thread goes through one of these. Whoever changes a record's fields says so
  // with MarkChanged; the changes are told to the listeners once the lock is released.
  class Access {
   public:
    Access(Access&&) = delete;
    ~Access();

    std::size_t Count() const { return table_.records_.size(); }
    const CommandPtr& At(std::size_t index) const { return table_.records_[index]; }
    const std::vector<CommandPtr>& Records() const { return table_.records_; }
    void Append(CommandPtr record);
    // The first record whose identity key is `key`, or null; an index keeps it fast.
    CommandPtr FindByIdentityKey(const std::string& key);
    // Its row, or kNoRow.
    std::size_t FindRowByIdentityKey(const std::string& key);
    // Call after changing a field that enters a record's identity key.
    void InvalidateIndex() { table_.indexValid_ = false; }
    void MarkChanged(std::size_t row);
    // The record's row is looked up; a record no longer in the table is passed over.
    void MarkChanged(const CommandPtr& record);

   private:
    friend class CommandTable;
    explicit Access(CommandTable& table) : table_(table), lock_(table.mutex_) {}
    CommandTable& table_;
    std::unique_lock<std::mutex> lock_;
    std::size_t appendedFrom_ = kNoRow;
    std::vector<std::size_t> changedRows_;
  };

  // Holds the table lock for reading only.
  class ReadAccess {
   public:
    ReadAccess(ReadAccess&&) = delete;
    std::size_t Count() const { return table_.records_.size(); }
    const TVelmoraCommands& At(std::size_t index) const { return *table_.records_[index]; }
    const std::vector<CommandPtr>& Records() const { return table_.records_; }

   private:
    friend class CommandTable;
    explicit ReadAccess(const CommandTable& table) : table_(table), lock_(table.mutex_) {}
    const CommandTable& table_;
    std::unique_lock<std::mutex> lock_;
  };

  using Listener = std::function<void(const TableChange&)>;
  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);

  CommandTable() = default;
  CommandTable(const CommandTable&) = delete;
  CommandTable& operator=(const CommandTable&) = delete;

  Access Lock() { return Access(*this); }
  ReadAccess Read() const { return ReadAccess(*this); }

  // One-call conveniences; each takes the lock for that call only.
  std::size_t Count() const;
  CommandPtr At(std::size_t index) const;  // null when out of range
  void Append(CommandPtr record);
  std::vector<CommandPtr> Snapshot() const;
  // The record's row, or kNoRow.
  std::size_t RowOf(const TVelmoraCommands* record) const;
  // Drops every record; listeners hear kReset.
  void Clear();

  // --- Copies, taken under the lock and read without it ---
  std::optional<TVelmoraCommands> CopyOf(std::size_t row) const;
  // The record's fields, whether or not it is still in the table; nothing for null.
  std::optional<TVelmoraCommands> CopyOf(const CommandPtr& record) const;
  std::vector<TVelmoraCommands> CopyAll() const;
  // The read path that copies nothing: `read` sees the record at `row` under the lock, for
  // this call only, and must take what it needs by value. False when the row is out of range.
  bool ReadRow(std::size_t row, const std::function<void(const TVelmoraCommands&)>& read) const;

  // --- Mutators ---
  // Changes `record` through `change` under the lock. What is derived from the remote data
  // follows it, the identity-key index follows the key's fields, and the listeners hear that
  // the row changed. A record no longer in the table (a scan dropped it while a receive was
  // learning into it) is changed all the same, and nobody is told.
  void Modify(const CommandPtr& record, const std::function<void(TVelmoraCommands&)>& change);
  void SetRemoteData(const CommandPtr& record, const RemoteDataBlock& data);
  // The row's derived data, computed now when it never was: the list does this for a row it
  // is about to show. False when the row is out of range.
  bool PrepareToShow(std::size_t row);
  // Clears every find mark (listeners hear each row that had one).
  void ClearFoundMarks();

  // Returns an id for Unsubscribe. Both are safe from any thread, a listener included. Once
  // Unsubscribe returns, the listener is not running and will not be called again, so its
  // owner may go; a listener must therefore never wait for a thread that may unsubscribe.
  int Subscribe(Listener listener);
  void Unsubscribe(int id);

 private:
  void AppendLocked(CommandPtr record);
  std::size_t FindLocked(const std::string& key);
  std::size_t RowOfLocked(const TVelmoraCommands* record) const;
  void Tell(const std::vector<TableChange>& changes);

  mutable std::mutex mutex_;
  std::vector<CommandPtr> records_;
  // Identity key -> index of the first record with that key; built on first use.
  std::unordered_map<std::string, std::size_t> keyIndex_;
  bool indexValid_ = false;

  // Listeners have a lock of their own, so that they may read the table while being told.
  struct Subscription {
    Listener Call;
    std::recursive_mutex CallMutex;  // held while the listener runs
    bool Active = true;
  };
  std::mutex listenersMutex_;
  std::vector<std::pair<int, std::shared_ptr<Subscription>>> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace velmora
