#pragma once

#include <string>
#include <vector>

#include "command_table/command_table.h"

namespace velmora {

struct RegisterResult {
  CommandPtr record;    // the record that now stands in the table for the new one
  bool merged = false;  // true when an existing twin took the new record's fields
};

// Adds a new record to the table, or, when the table already holds a record with the same
// identity key, lets the first such record take over the new one's kind and action fields
// (CopyFrom without data) and drops the new one. The twin keeps its place, its learned
// signal, its memo and its hot key. The table's key index finds the twin; the lock is taken
// for this call only.
RegisterResult RegisterCommand(CommandTable& table, CommandPtr record);

// The same, for a caller that already holds the table lock.
RegisterResult RegisterCommand(CommandTable::Access& access, CommandPtr record);

// The first record of `records` whose identity key is `key`, found by computing every key in
// turn: the definition that the key index must agree with.
CommandPtr FindFirstByIdentityKeyLinear(const std::vector<CommandPtr>& records,
                                        const std::string& key);

}  // namespace velmora
