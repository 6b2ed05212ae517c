/*
 * Starts the recorder simulator on a port the kernel picks, learns that port from the first line
 * of its output, and then reaches it with plain HTTP GETs. Log, ClearLog and State are thin
 * readers over Control, which opens a new connection for each call.
 */
#include "support/recorder_sim_process.h"

#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "support/loopback.h"

extern char** environ;

namespace velmora::testing {
namespace {

constexpr int kStartTimeoutMs = 10000;

std::vector<std::string> Arguments(std::vector<std::string> args) {
  std::vector<std::string> argv{VELMORA_RECORDER_SIM, "--port", "0", "--quiet"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

// Copies this process's environment without any password it already holds, so the list carries
// only the one given here, or none when the password is empty.
ChildOptions RecorderSimProcess::Options(const std::string& password) {
  ChildOptions options;
  options.captureOutput = true;
  for (char** entry = environ; *entry; ++entry) {
    if (std::string(*entry).rfind("VELMORA_SIM_PASSWORD=", 0) != 0)
      options.environment.emplace_back(*entry);
  }
  if (!password.empty())
    options.environment.push_back("VELMORA_SIM_PASSWORD=" + password);
  return options;
}

RecorderSimProcess::RecorderSimProcess(std::vector<std::string> args, const std::string& password)
    : process_(Arguments(std::move(args)), Options(password)) {
  // The first line the simulator writes: "listening on http://127.0.0.1:PORT/nobody/".
  const std::string line = process_.ReadLine(kStartTimeoutMs).value_or("");
  const std::size_t colon = line.rfind(':');
  if (line.rfind("listening on http://127.0.0.1:", 0) != 0 || colon == std::string::npos) {
    throw std::runtime_error("the simulator did not start: '" + line + "'");
  }
  port_ = std::atoi(line.c_str() + colon + 1);
}

std::string RecorderSimProcess::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/nobody/";
}

// A failed request gives an empty body, so Log and State then come back empty and do not throw.
std::string RecorderSimProcess::Control(const std::string& target) const {
  return RawGet(port_, target).body;
}

std::vector<std::string> RecorderSimProcess::Log(bool headers) const {
  std::istringstream text(Control(headers ? "/_sim/log?headers=1" : "/_sim/log"));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(text, line)) {
    // Two leading spaces mark a header line, kept whole. A request line such as "12 GET
    // /nobody/cnt?d=0" loses everything up to its first space.
    if (line.rfind("  ", 0) == 0) {
      lines.push_back(line);
    } else {
      const std::size_t space = line.find(' ');
      lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
  }
  return lines;
}

void RecorderSimProcess::ClearLog() const {
  Control("/_sim/clear-log");
}

std::map<std::string, std::string> RecorderSimProcess::State() const {
  std::istringstream text(Control("/_sim/state"));
  std::map<std::string, std::string> state;
  std::string line;
  while (std::getline(text, line)) {
    // Split at the first equals sign, so "a=b=c" gives the key "a" and the value "b=c". Lines
    // without one are skipped, and a repeated key keeps its last value.
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos)
      state[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return state;
}

}  // namespace velmora::testing
