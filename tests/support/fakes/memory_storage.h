#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session/settings_storage.h"

namespace velmora::testing {

// The settings file as a value in memory: Load gives copies of what is stored, Save replaces
// it and counts.
class MemoryStorage final : public ISettingsStorage {
 public:
  const std::string& Path() const override { return path_; }
  void Lock(std::string_view program) override { holder = std::string(program); }
  bool Locked() const override { return !holder.empty(); }
  void Load(Settings& settings, CommandTable& table) override {
    settings = stored;
    for (const CommandPtr& record : records)
      table.Append(std::make_shared<TVelmoraCommands>(*record));
  }
  void Save(const Settings& settings, const CommandTable& table) override {
    stored = settings;
    records.clear();
    for (const CommandPtr& record : table.Snapshot())
      records.push_back(std::make_shared<TVelmoraCommands>(*record));
    ++saves;
  }

  Settings stored;
  std::vector<CommandPtr> records;
  std::string holder;
  int saves = 0;

 private:
  std::string path_ = "memory.ini";
};

}  // namespace velmora::testing
