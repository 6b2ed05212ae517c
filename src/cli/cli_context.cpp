/*
 * Joins a core session to the output streams and the task queue that a command works with, and
 * turns the text of a command line into rows, numbers and options. Failures to lock or save the
 * settings are rethrown as CliError, so that commands report them like any other user error. A
 * command that saves must take the lock before it loads.
 */
#include "cli/cli_context.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <stdexcept>

#include "cli/cli_language.h"
#include "platform/files/settings_file_lock.h"
#include "platform/files/settings_store.h"
#include "platform/platform_services_factory.h"

namespace velmora {

CliContext::CliContext(std::string settingsPath, std::ostream& out, std::ostream& err)
    : settingsPath_(std::move(settingsPath)), out_(out), err_(err), frontEnd_(out, err) {
  // The session receives the front end and the queue, so it is built after both. The front end's
  // Settings callback is set last because it dereferences session_.
  session_ = std::make_unique<CoreSession>(MakeSystemServices(settingsPath_), frontEnd_, ui_);
  frontEnd_.Settings = [this] { return session_->CurrentSettings(); };
}

CliContext::~CliContext() {
  // The session goes first, while the queue and the front end it was given still exist; shutting
  // down the queue afterwards also covers tasks queued during the session's destruction.
  session_.reset();
  // What the session queued for this thread goes with it.
  ui_.Shutdown();
}

void CliContext::LockSettings(std::string_view program) {
  try {
    session_->LockSettings(program);
  } catch (const SettingsInUseError& e) {
    throw CliError(e.what());
  } catch (const SettingsWriteError& e) {
    throw CliError(CoreMessageUtf8(e.what()));
  }
}

void CliContext::Load() {
  session_->Load();
}

void CliContext::Save() {
  try {
    session_->Save();
  } catch (const SettingsWriteError& e) {
    throw CliError(CoreMessageUtf8(e.what()));
  }
}

CommandPtr CliContext::RecordAt(std::string_view rowText) {
  const long row = ParseCount(rowText, "row");
  // Rows count from 0, so in a table of 3 rows the text "3" finds no record and is refused.
  CommandPtr record = Rows().At(static_cast<std::size_t>(row));
  if (!record) {
    throw CliError("no row " + std::string(rowText) + " (the table has " +
                   std::to_string(Rows().Count()) + " rows)");
  }
  return record;
}

TVelmoraCommands CliContext::RowAt(std::string_view rowText) {
  // When no copy can be had of the record just found, the result is an empty record, not an error.
  const auto copy = Rows().CopyOf(RecordAt(rowText));
  return copy ? *copy : TVelmoraCommands{};
}

long ParseCount(std::string_view text, std::string_view what, long max) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow from_chars leaves value at 0, so the flag has to carry the fact to the check
  // against max. A negative overflow is reported as plainly invalid, like "-5".
  const bool tooLarge = ec == std::errc::result_out_of_range && !text.starts_with('-');
  if ((ec != std::errc() && !tooLarge) || end != text.data() + text.size() || value < 0) {
    throw CliError("invalid " + std::string(what) + ": '" + std::string(text) + "'");
  }
  if (tooLarge || value > max) {
    throw CliError("invalid " + std::string(what) + ": '" + std::string(text) + "' (at most " +
                   std::to_string(max) + ")");
  }
  return value;
}

long ParseTimeout(std::string_view text) {
  return ParseCount(text, "time-out", kMaxTimeoutSeconds);
}

bool ParsedArgs::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const auto& option) { return option.first == name; });
}

std::string ParsedArgs::Value(std::string_view name, std::string_view fallback) const {
  // Searches from the end, so a repeated option takes its last value. An option given as "--name="
  // returns its empty value, not the fallback.
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    if (it->first == name)
      return it->second;
  }
  return std::string(fallback);
}

ParsedArgs ParseArgs(const std::vector<std::string>& args,
                     const std::vector<std::string_view>& withValue,
                     const std::vector<std::string_view>& flags) {
  ParsedArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Words such as "-5", "-" and a bare "--" are positionals; "--" does not end the options.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      parsed.positionals.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2);
    std::string value;
    // Splits at the first equals sign only, so "--device=a=b" gives the value "a=b".
    const auto equals = name.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const bool takesValue = std::find(withValue.begin(), withValue.end(), name) != withValue.end();
    const bool isFlag = std::find(flags.begin(), flags.end(), name) != flags.end();
    if (!takesValue && !isFlag)
      throw CliError("unknown option --" + name);
    if (takesValue && !inlineValue) {
      if (i + 1 >= args.size())
        throw CliError("option --" + name + " needs a value");
      // The next word is taken whatever it looks like, even one that begins with "--", and the
      // increment keeps it from being read again as an argument.
      value = args[++i];
    }
    if (isFlag && inlineValue)
      throw CliError("option --" + name + " takes no value");
    parsed.options.emplace_back(std::move(name), std::move(value));
  }
  return parsed;
}

}  // namespace velmora
