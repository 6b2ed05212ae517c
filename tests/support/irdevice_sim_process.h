#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"

namespace velmora::testing {

// velmora-irdevice-sim as a child process: started with its control lines on a pipe, its
// terminal's path read from its first line, stopped by the destructor. Set VELMORA_SIM_LOG=1
// to see its log on stderr.
class IrDeviceSimProcess {
 public:
  explicit IrDeviceSimProcess(const std::vector<std::string>& extraArgs = {});

  const std::string& TerminalPath() const { return terminalPath_; }
  // Sends one control line and gives the reply line ("ok ..." or "error ...").
  std::string Command(const std::string& line);
  // A field of "status": state, queued, faults, or the count received of zero, i, r, t.
  std::string StatusField(std::string_view name);
  int Received(std::string_view command);
  // Polls "status" until the state is `state`; false after a generous wait.
  bool WaitForState(std::string_view state);

 private:
  static std::vector<std::string> Arguments(const std::vector<std::string>& extraArgs);
  std::string ReadReply();

  ChildProcess process_;
  std::string terminalPath_;
};

}  // namespace velmora::testing
