// Placeholder until the settings store lands.
#include "platform/settings_store.h"

namespace velmora {

std::string SettingsFilePath(const std::string& override) {
  return override.empty() ? "velmora-remote.ini" : override;
}
std::optional<std::string> ReadSettingsFile(const std::string&) { return std::nullopt; }
void WriteSettingsFile(const std::string&, const std::string&) {}

}  // namespace velmora
