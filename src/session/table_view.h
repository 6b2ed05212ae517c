#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "command_table/command_table.h"
#include "session/row_presenter.h"

namespace velmora {

// What the front ends see of the command table: copies of its rows and handles of its records,
// taken and given without ever holding the table's lock. A handle (CommandPtr) names a record
// for the session's operations; its fields are read through CopyOf, never through the handle.
class TableView {
 public:
  explicit TableView(CommandTable& table) : table_(table) {}
  TableView(const TableView&) = delete;
  TableView& operator=(const TableView&) = delete;

  std::size_t Count() const { return table_.Count(); }
  // Null when out of range.
  CommandPtr At(std::size_t row) const { return table_.At(row); }
  // CommandTable::kNoRow when the record is no longer in the table.
  std::size_t RowOf(const CommandPtr& record) const { return table_.RowOf(record.get()); }
  std::optional<TVelmoraCommands> CopyOf(std::size_t row) const { return table_.CopyOf(row); }
  std::optional<TVelmoraCommands> CopyOf(const CommandPtr& record) const {
    return table_.CopyOf(record);
  }
  std::vector<TVelmoraCommands> CopyAll() const { return table_.CopyAll(); }
  // What the command list shows of a row. A row shown for the first time gets its derived
  // texts computed and kept, as the list has always done.
  std::optional<CommandRow> Present(std::size_t row) const;

  // Changes are told after the lock has been released, on the thread that made them.
  int Subscribe(CommandTable::Listener listener) { return table_.Subscribe(std::move(listener)); }
  void Unsubscribe(int id) { table_.Unsubscribe(id); }

 private:
  CommandTable& table_;
};

}  // namespace velmora
