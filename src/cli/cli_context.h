#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_front_end.h"
#include "command_table/command_table.h"
#include "command_table/settings.h"
#include "common/task_queue_dispatcher.h"
#include "session/core_session.h"

namespace velmora {

// The largest count or row number a command takes.
inline constexpr long kMaxCount = 2'147'483'647;

// A user error: printed on stderr as "velmora-remote-cli: <message>", exit code 2.
class CliError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What every command works on: the session over the settings file (its values, the command
// table, the recorder link, reception), with this program's main thread as its
// user-interface thread, and the output.
class CliContext {
 public:
  CliContext(std::string settingsPath, std::ostream& out, std::ostream& err);
  ~CliContext();

  const std::string& SettingsPath() const { return settingsPath_; }
  std::shared_ptr<const Settings> CurrentSettings() const { return session_->CurrentSettings(); }
  void UpdateSettings(const std::function<void(Settings&)>& change) {
    session_->UpdateSettings(change);
  }
  const TableView& Rows() const { return session_->Rows(); }
  CoreSession& Session() { return *session_; }
  CliFrontEnd& FrontEnd() { return frontEnd_; }
  TaskQueueDispatcher& Ui() { return ui_; }
  std::ostream& Out() { return out_; }
  std::ostream& Err() { return err_; }

  // Takes the settings file's lock for `program`, for the rest of this context's life; raises
  // CliError when another program holds it ("the settings file is in use by velmora-remote,
  // process N; stop it first") or the lock file cannot be made.
  void LockSettings(std::string_view program);
  // Reads the settings file (a missing file gives the defaults and an empty table). A file
  // that is no settings file is an error and stays as it is.
  void Load();
  // Writes the settings file; raises CliError with the reason when it cannot. Only with the
  // lock taken.
  void Save();

  // The record at a row given as text, or CliError naming the row.
  CommandPtr RecordAt(std::string_view rowText);
  // A copy of the record at a row given as text, or CliError naming the row.
  TVelmoraCommands RowAt(std::string_view rowText);

 private:
  std::string settingsPath_;
  std::ostream& out_;
  std::ostream& err_;
  TaskQueueDispatcher ui_;
  CliFrontEnd frontEnd_;
  std::unique_ptr<CoreSession> session_;
};

// Parses a decimal integer argument from 0 to `max`, or raises CliError naming `what`.
long ParseCount(std::string_view text, std::string_view what, long max = kMaxCount);
// The longest time-out a command takes, in seconds (a year); longer ones are refused, as the
// deadline computed from them would overflow.
inline constexpr long kMaxTimeoutSeconds = 365L * 24 * 60 * 60;
// Parses a --timeout value in seconds.
long ParseTimeout(std::string_view text);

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
