// Writes the bash completion of velmora-remote-cli from its command table, at build time, so
// that the completion offers exactly the commands and options the program takes.
#include <fstream>
#include <iostream>

#include "cli/cli_command.h"
#include "cli/cli_completion.h"
#include "cli/cli_program.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " OUTPUT_FILE\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  velmora::WriteBashCompletion(out, "velmora-remote-cli", velmora::kCliGlobalOptions,
                               velmora::CliCommands());
  out.close();
  if (!out) {
    std::cerr << argv[0] << ": cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
