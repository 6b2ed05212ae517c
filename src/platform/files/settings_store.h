#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

// The file could not be written; the message is the program's text (code page 932) naming
// the file and the system's reason.
class SettingsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file exists but could not be read (a folder, a device or pipe, no permission, larger
// than any settings file could be). The message names the file and the reason; it is code
// page 932 text like every core message.
class SettingsReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the settings file lives: `override` when given; otherwise velmora-remote.ini in the
// executables' folder when that folder is writable and no installation's (an installed
// program's data folder holds applications/velmora-remote.desktop), else
// $XDG_CONFIG_HOME/velmora-remote/velmora-remote.ini (~/.config when XDG_CONFIG_HOME is unset).
// Nothing is made here: a command that only reads leaves no folder behind.
std::string SettingsFilePath(const std::string& override = {});

// The same rule with `executableFolder` standing for the program's folder.
std::string SettingsFilePathFor(const std::string& executableFolder);

// Makes the folder under $XDG_CONFIG_HOME when `path` is the settings file there and the
// folder is missing; any other path is left alone (a missing folder the user named is an
// error when the file is written). A write or a lock of the file does it first.
void MakeSettingsFolder(const std::string& path);

// No settings file comes near this size; a larger "file" is a mistake (a disk image, a device)
// that must not be read into memory.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{256} << 20;

// The file's bytes, or nothing when it does not exist; SettingsReadError when it exists but
// cannot be read, is no regular file (a pipe would block, a device never end) or is larger
// than kMaxSettingsFileSize.
std::optional<std::string> ReadSettingsFile(const std::string& path);

// A file image made piece by piece: the source hands each piece, in order, to the sink.
using FileImageSink = std::function<void(std::string_view piece)>;
using FileImageSource = std::function<void(const FileImageSink& sink)>;

// Writes any file of ours (the settings, the autostart entry) through a temporary file in the
// same folder, flushed and renamed over the old one, with permissions 0600 from its creation on
// (the settings file holds the password): a crash or a full
// disk never leaves a truncated file. The new file keeps the old one's owner and group where
// this process may set them, so that a save by root leaves a service's file readable to the
// service. When `path` is a symbolic link (also one whose target does not exist yet), the
// file it points to is written and the link stays. A path that names something other than a
// regular file is refused. On failure the old file is intact, no temporary file is left and
// SettingsWriteError is raised.
void WriteFileAtomically(const std::string& path, const std::string& image);
// The same with the image produced piece by piece, so that a large table is never held as
// one text.
void WriteFileAtomically(const std::string& path, const FileImageSource& source);

// The file a save of `path` replaces: `path` with every symbolic link of its last component
// followed, a dangling one included. SettingsWriteError for a loop of links.
std::string SettingsFileTarget(const std::string& path);

// The companion file beside the settings file that SettingsFileLock locks: ".NAME.lock" in the
// folder of SettingsFileTarget(path).
std::string SettingsLockFilePath(const std::string& path);

// The error for a file that could not be made: "ファイル "%s" を作成できません。%s" with the
// path and the system's reason for `error`.
SettingsWriteError CannotCreateFileError(const std::string& path, int error);
// The same with the program's own reason (code page 932) instead of the system's.
SettingsWriteError CannotCreateFileError(const std::string& path, const std::string& reason);

// Removes the temporary files that saves of `path` interrupted by a crash left beside it. Only
// the holder of the file's lock (SettingsFileLock) may call it: no other program is saving
// then. Failures are ignored; a temporary that stays is removed at a later start.
void RemoveInterruptedSaves(const std::string& path);

}  // namespace velmora
