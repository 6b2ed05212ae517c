#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmora::testing {

// velmora-irdevice-sim as a child process: started with its control lines on a pipe, its
// terminal's path read from its first line, stopped (quit, then killed if need be) by the
// destructor. Set VELMORA_SIM_LOG=1 to see its log on stderr.
class IrDeviceSimProcess {
 public:
  explicit IrDeviceSimProcess(const std::vector<std::string>& extraArgs = {});
  ~IrDeviceSimProcess();
  IrDeviceSimProcess(const IrDeviceSimProcess&) = delete;
  IrDeviceSimProcess& operator=(const IrDeviceSimProcess&) = delete;

  const std::string& TerminalPath() const { return terminalPath_; }
  // Sends one control line and gives the reply line ("ok ..." or "error ...").
  std::string Command(const std::string& line);
  // A field of "status": state, queued, faults, or the count received of zero, i, r, t.
  std::string StatusField(std::string_view name);
  int Received(std::string_view command);
  // Polls "status" until the state is `state`; false after a generous wait.
  bool WaitForState(std::string_view state);

 private:
  std::string ReadLine();

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffered_;
  std::string terminalPath_;
};

}  // namespace velmora::testing
