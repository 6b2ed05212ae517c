#include "platform/files/settings_file_storage.h"

#include <stdexcept>

#include "command_table/settings_file.h"
#include "platform/files/settings_store.h"
#include "platform/locale/cp932_codec.h"

namespace velmora {

void SettingsFileStorage::Lock(std::string_view program) {
  lock_.emplace(path_, program);
}

void SettingsFileStorage::Load(Settings& settings, CommandTable& table) {
  const auto image = ReadSettingsFile(path_);
  if (!image)
    return;
  try {
    LoadSettings(*image, settings, table);
  } catch (const NotSettingsFileError& e) {
    throw SettingsReadError(Utf8ToCp932("\"" + path_ + "\" is not a settings file: " + e.what() +
                                        "; it was left as it is"));
  }
}

void SettingsFileStorage::Save(const Settings& settings, const CommandTable& table) {
  // A program that saves holds the lock from before it read the file: no other program's
  // changes in between are undone.
  if (!lock_)
    throw std::logic_error("the settings file is saved without its lock");
  WriteFileAtomically(path_,
                      [&](const FileImageSink& sink) { SaveSettings(settings, table, sink); });
}

}  // namespace velmora
