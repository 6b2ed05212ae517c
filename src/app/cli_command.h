#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CliContext;

// One subcommand of velmora-remote-cli. `run` gets the arguments after the command's name
// and returns the exit code; errors are reported by throwing CliError.
struct CliCommand {
  std::string_view name;
  std::string_view synopsis;  // "list [--tsv]"
  std::string_view summary;   // one line for the overview
  std::string_view help;      // the full text of "COMMAND --help"
  int (*run)(CliContext& context, const std::vector<std::string>& args);
};

// Every command, in the order the overview lists them.
std::span<const CliCommand> CliCommands();

}  // namespace velmora
