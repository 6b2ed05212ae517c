#pragma once

#include <optional>
#include <string>

#include "command_table/command_table.h"
#include "matching/remote_data.h"

namespace velmora {

// Stores remote data the user edited as `record`'s. The user may have answered the question
// after a scan replaced the table: the data then goes to the command now in the table under
// the same identity. When there is none (the scan found no such command), nothing is stored
// and the caption (code page 932) of the command is returned, for the user to be told.
std::optional<std::string> StoreRemoteData(CommandTable& table, const CommandPtr& record,
                                           const RemoteDataBlock& data);

}  // namespace velmora
