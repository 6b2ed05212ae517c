// Placeholder until the settings reader and writer land.
#include "command_table/settings_file.h"

namespace velmora {

void LoadSettings(std::string_view, Settings&, CommandTable&) {}
std::string SaveSettings(const Settings&, CommandTable&) { return {}; }
std::string ScramblePassword(std::string_view password) { return std::string(password); }
std::string UnscramblePassword(std::string_view stored) { return std::string(stored); }

}  // namespace velmora
