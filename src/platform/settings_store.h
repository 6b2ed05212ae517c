#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace velmora {

// The file could not be written; the message is the program's text (code page 932) naming
// the file and the system's reason.
class SettingsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the settings file lives: `override` when given; otherwise velmora-remote.ini in the
// executables' folder when that folder is writable, else
// $XDG_CONFIG_HOME/velmora-remote/velmora-remote.ini (~/.config when XDG_CONFIG_HOME is unset).
std::string SettingsFilePath(const std::string& override = {});

// The file's bytes, or nothing when it does not exist.
std::optional<std::string> ReadSettingsFile(const std::string& path);

// Writes through a temporary file in the same folder, flushed and renamed over the old one,
// with permissions 0600: a crash or a full disk never leaves a truncated file. On failure the
// old file is intact and SettingsWriteError is raised.
void WriteSettingsFile(const std::string& path, const std::string& image);

}  // namespace velmora
