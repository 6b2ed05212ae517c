#pragma once

#include <memory>
#include <string>

#include "support/child_process.h"

namespace velmora::testing {

// A virtual X server for one test, on a free display number that the server picks itself,
// reachable only through its local socket. Stopped at destruction.
class XvfbServer {
 public:
  // Raises std::runtime_error when the server does not come up.
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N"
  const std::string& DisplayName() const { return displayName_; }
  // Stops the server before the end of the test.
  void Stop();

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string displayName_;
  std::string logFile_;
};

}  // namespace velmora::testing
