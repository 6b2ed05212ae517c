#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CliContext;

// What a command does with the settings file. A command that saves it holds the file's lock
// from before it reads the file until it ends, so that it never overwrites what another
// program saved meanwhile, and is refused while another program holds it.
enum class SettingsUse { kRead, kSave };

// One subcommand of velmora-remote-cli. `run` gets the arguments after the command's name
// and returns the exit code; errors are reported by throwing CliError.
struct CliCommand {
  std::string_view name;
  std::string_view synopsis;  // "list [--tsv]"
  std::string_view summary;   // one line for the overview
  std::string_view help;      // the full text of "COMMAND --help"
  int (*run)(CliContext& context, const std::vector<std::string>& args);
  SettingsUse settings = SettingsUse::kRead;
};

// Every command, in the order the overview lists them.
std::span<const CliCommand> CliCommands();

}  // namespace velmora
