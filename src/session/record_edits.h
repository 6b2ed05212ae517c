#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "command_table/command_table.h"

namespace velmora {

// What the user edits of a record in place: the memo, the command line of a program command,
// the key of a hot key command, and the remote data in the hex editor. Each edit is one
// mutation of the table, which keeps the record's derived data up to date and tells the
// table's listeners. Any thread.
class RecordEdits {
 public:
  explicit RecordEdits(CommandTable& table) : table_(table) {}
  RecordEdits(const RecordEdits&) = delete;
  RecordEdits& operator=(const RecordEdits&) = delete;

  void SetMemo(const CommandPtr& record, std::string text);
  // The command line of a program command ("実行").
  void SetCommandLine(const CommandPtr& record, std::string text);
  // The key stroke of a hot key command ("ホットキー") and its name, which the list shows.
  void SetHotKey(const CommandPtr& record, std::int32_t hotKey, std::string name);
  // Edited remote data, stored as a learned signal is. The user may have answered the question
  // about it after a scan replaced the table: the data then goes to the command now in the
  // table under the same identity. When there is none (the scan found no such command),
  // nothing is stored and the command's caption (code page 932) comes back, for the user to be
  // told.
  std::optional<std::string> StoreRemoteData(const CommandPtr& record, const RemoteDataBlock& data);

 private:
  CommandTable& table_;
};

}  // namespace velmora
