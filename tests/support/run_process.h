#pragma once

#include <string>
#include <vector>

namespace velmora::testing {

struct ProcessResult {
  int exitCode = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

// Runs a program to its end with its standard output and error captured; a program still
// running after `timeoutMs` is killed.
ProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs = 60000);

struct ProgramOutcome {
  int exitCode = -1;   // -1 when it could not be started or did not exit normally
  std::string output;  // standard output and standard error together, as they came
};

// Runs `argv` to its end, without a shell, and gives what it printed.
ProgramOutcome RunProgram(std::vector<std::string> argv);

}  // namespace velmora::testing
