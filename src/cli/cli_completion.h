#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_command.h"

namespace velmora {

// What the shell offers for one word of a command line.
struct CompletionValue {
  enum class Kind {
    kNothing,  // free text: HEX, VALUE, PAGE, SECONDS...
    kRow,      // a row of the command table, read from `list --tsv` when completing
    kKey,      // a setting's key, read from `get` when completing
    kFile,     // a file name
    kChoice,   // one of `choices`
  };
  Kind kind = Kind::kNothing;
  std::vector<std::string> choices;

  friend bool operator==(const CompletionValue&, const CompletionValue&) = default;
};

struct CompletionOption {
  std::string name;  // "--device"
  bool takesValue = false;
  CompletionValue value;

  friend bool operator==(const CompletionOption&, const CompletionOption&) = default;
};

// The words of one synopsis ("send ROW [--channel 1-4] [--device PATH]"): the command's name,
// its positional arguments in order and its options. An option takes the word after it as
// its value when both stand in the same brackets ("[--margin PERCENT]"), or when it stands
// outside brackets and a placeholder follows it.
struct CommandSyntax {
  std::string name;
  std::vector<CompletionValue> positionals;
  std::vector<CompletionOption> options;
};
CommandSyntax ParseSynopsis(std::string_view synopsis);

// What a placeholder of a synopsis stands for: ROW (and the signals A and B of compare,
// which are rows or hexadecimal digits) a row, KEY a setting, PATH and FILE a file, "N-M" a
// number from N to M; anything else is free text.
CompletionValue ValueOfPlaceholder(std::string_view placeholder);

// A bash completion script for `program`, with the options before the command taken from
// `globalSynopsis` ("[--settings FILE] [--help] [--version]") and one entry per command;
// every command also takes --help. Rows and keys are asked of the program itself while
// completing, with the --settings file of the command line being completed.
void WriteBashCompletion(std::ostream& out, std::string_view program,
                         std::string_view globalSynopsis, std::span<const CliCommand> commands);

}  // namespace velmora
