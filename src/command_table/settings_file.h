#pragma once

#include <string>
#include <string_view>

#include "command_table/command_table.h"
#include "command_table/settings.h"

namespace velmora {

// Reads a settings file image (code page 932, CR LF) into `settings` and appends its command
// records to `table`, which must be empty. Anything that cannot be read gives its default.
void LoadSettings(std::string_view fileImage, Settings& settings, CommandTable& table);

// The file image of `settings` and every record of `table`, in the program's format.
std::string SaveSettings(const Settings& settings, const CommandTable& table);

// The two directions of the stored password's encoding. A stored value that is not valid
// Base64 reads as an empty password.
std::string ScramblePassword(std::string_view password);
std::string UnscramblePassword(std::string_view stored);

}  // namespace velmora
