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

// The file exists but could not be read (a folder, no permission). The message names the file
// and the system's reason; it is code page 932 text like every core message.
class SettingsReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the settings file lives: `override` when given; otherwise velmora-remote.ini in the
// executables' folder when that folder is writable, else
// $XDG_CONFIG_HOME/velmora-remote/velmora-remote.ini (~/.config when XDG_CONFIG_HOME is unset).
// The folder under $XDG_CONFIG_HOME is created when it is missing.
std::string SettingsFilePath(const std::string& override = {});

// The same rule with `executableFolder` standing for the program's folder.
std::string SettingsFilePathFor(const std::string& executableFolder);

// The file's bytes, or nothing when it does not exist; SettingsReadError when it exists but
// cannot be read.
std::optional<std::string> ReadSettingsFile(const std::string& path);

// Writes through a temporary file in the same folder, flushed and renamed over the old one,
// with permissions 0600 from its creation on (the file holds the password): a crash or a full
// disk never leaves a truncated file. When `path` is a symbolic link, the file it points to is
// replaced and the link stays. On failure the old file is intact, no temporary file is left
// and SettingsWriteError is raised.
void WriteSettingsFile(const std::string& path, const std::string& image);

}  // namespace velmora
