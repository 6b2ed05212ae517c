#pragma once

#include <string>
#include <string_view>

#include "command_table/command_table.h"
#include "command_table/settings.h"

namespace velmora {

// Where a program's settings and command table are kept: the settings file. Errors are
// exceptions whose message says what went wrong, in code page 932.
class ISettingsStorage {
 public:
  virtual ~ISettingsStorage() = default;
  // The file, for messages (UTF-8).
  virtual const std::string& Path() const = 0;
  // Takes the file for a program that will save it, for as long as the storage lives; raises
  // when another program holds it.
  virtual void Lock(std::string_view program) = 0;
  virtual bool Locked() const = 0;
  // Reads the file into `settings` and `table` (which must be empty); no file gives the
  // defaults. A file that cannot be read, or is no settings file, raises and changes nothing.
  virtual void Load(Settings& settings, CommandTable& table) = 0;
  // Writes the file whole; on failure the old file stays and the error is raised.
  virtual void Save(const Settings& settings, const CommandTable& table) = 0;
};

}  // namespace velmora
