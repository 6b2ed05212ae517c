#pragma once

#include <string>
#include <vector>

namespace velmora::testing {

struct ProgramOutcome {
  int exitCode = -1;   // -1 when it could not be started or did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs `argv` (argv[0] a path) to its end, without a shell, and gives what it printed.
ProgramOutcome RunProgram(std::vector<std::string> argv);

}  // namespace velmora::testing
