#pragma once

#include <string>

namespace velmora {

// Starts programs for the "実行" commands. Safe to call from several threads.
class IProgramLauncher {
 public:
  virtual ~IProgramLauncher() = default;

  // Starts `commandLine` (code page 932, as a command stores it) detached: it is split into
  // arguments by SplitCommandLine's rules, no shell runs it, and nothing waits for the program
  // or its outcome. False, with the reason in `error`, when it could not be started (a quote
  // left open, an empty line, no such program, no permission).
  virtual bool Launch(const std::string& commandLine, std::string& error) = 0;
};

}  // namespace velmora
