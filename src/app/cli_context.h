#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "command_table/command_table.h"
#include "command_table/settings.h"

namespace velmora {

// A user error: printed on stderr as "velmora-remote-cli: <message>", exit code 2.
class CliError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What every command works on: the settings file, its values and the command table.
class CliContext {
 public:
  CliContext(std::string settingsPath, std::ostream& out, std::ostream& err);

  const std::string& SettingsPath() const { return settingsPath_; }
  Settings& CurrentSettings() { return settings_; }
  CommandTable& Table() { return table_; }
  std::ostream& Out() { return out_; }
  std::ostream& Err() { return err_; }

  // Reads the settings file (a missing file gives the defaults and an empty table).
  void Load();
  // Writes the settings file; raises CliError with the reason when it cannot.
  void Save();

  // The record at a row given as text, or CliError naming the row.
  CommandPtr RecordAt(std::string_view rowText);

 private:
  std::string settingsPath_;
  std::ostream& out_;
  std::ostream& err_;
  Settings settings_;
  CommandTable table_;
};

// Parses a non-negative decimal integer argument, or raises CliError naming `what`.
long ParseCount(std::string_view text, std::string_view what);

// Splits "--name=value"/"--name value" options off `args`; what stays are positionals.
struct ParsedArgs {
  std::vector<std::string> positionals;
  std::vector<std::pair<std::string, std::string>> options;  // name without "--", value
  bool Has(std::string_view name) const;
  std::string Value(std::string_view name, std::string_view fallback = {}) const;
};
// `withValue` lists the options that take a value; any other "--x" is a flag.
ParsedArgs ParseArgs(const std::vector<std::string>& args,
                     const std::vector<std::string_view>& withValue,
                     const std::vector<std::string_view>& flags);

}  // namespace velmora
