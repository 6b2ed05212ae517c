#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace velmora::testing {

// velmora-recorder-sim started on a free loopback port for one test, stopped (SIGTERM, then
// waited for) when the object goes. The password travels in the environment, never on the
// command line.
class RecorderSimProcess {
 public:
  explicit RecorderSimProcess(std::vector<std::string> args, const std::string& password = {});

  int Port() const { return port_; }
  // The control address: http://127.0.0.1:PORT/nobody/
  std::string BaseUrl() const;

  // The request log, one entry per request ("GET /nobody/cnt?d=0 auth=- cookie=no
  // status=200"), the leading sequence number removed; with `headers`, each entry is followed
  // by its header lines as "  Name: value" entries.
  std::vector<std::string> Log(bool headers = false) const;
  void ClearLog() const;
  // /_sim/state as key=value pairs.
  std::map<std::string, std::string> State() const;
  // Any /_sim/ endpoint; returns the body.
  std::string Control(const std::string& target) const;

 private:
  static ChildOptions Options(const std::string& password);

  ChildProcess process_;
  int port_ = 0;
};

}  // namespace velmora::testing
