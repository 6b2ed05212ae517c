#pragma once

#include <optional>
#include <string>

#include "platform/files/settings_file_lock.h"
#include "session/settings_storage.h"

namespace velmora {

// The settings file on disk: read whole, written through a temporary file, guarded by the
// settings file lock while a program that will save it runs.
class SettingsFileStorage final : public ISettingsStorage {
 public:
  explicit SettingsFileStorage(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const override { return path_; }
  // SettingsInUseError when another program holds the file.
  void Lock(std::string_view program) override;
  bool Locked() const override { return lock_.has_value(); }
  // SettingsReadError when the file cannot be read or is no settings file.
  void Load(Settings& settings, CommandTable& table) override;
  // SettingsWriteError when it cannot be written; std::logic_error without the lock.
  void Save(const Settings& settings, const CommandTable& table) override;

 private:
  std::string path_;
  std::optional<SettingsFileLock> lock_;
};

}  // namespace velmora
