/*
 * Talks to a simulator child process in lockstep: one control line out, one line back. The
 * constructor takes the first line as the terminal's path, so that later reads line up with the
 * commands that caused them. The status helpers sit on top of Command, so a call to one of them
 * costs a fresh "status" round trip. A failed write or an absent reply ends in std::runtime_error.
 */
#include "support/irdevice_sim_process.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kReplyTimeoutMs = 10000;

}  // namespace

IrDeviceSimProcess::IrDeviceSimProcess(const std::vector<std::string>& extraArgs)
    : process_(Arguments(extraArgs), ChildOptions{true, true, false, false, {}, {}}) {
  terminalPath_ = ReadReply();
}

std::vector<std::string> IrDeviceSimProcess::Arguments(const std::vector<std::string>& extraArgs) {
  std::vector<std::string> args{VELMORA_IRDEVICE_SIM, "--seed", "7"};
  const char* log = std::getenv("VELMORA_SIM_LOG");
  if (!log || std::string_view(log) != "1")
    args.emplace_back("--quiet");
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  return args;
}

std::string IrDeviceSimProcess::Command(const std::string& line) {
  if (!process_.WriteLine(line))
    throw std::runtime_error("cannot write to the simulator");
  return ReadReply();
}

std::string IrDeviceSimProcess::StatusField(std::string_view name) {
  const std::string status = Command("status");
  const std::string key = " " + std::string(name) + "=";
  const auto start = status.find(key);
  if (start == std::string::npos)
    return {};
  const auto valueStart = start + key.size();
  // For the last field find gives npos, and the length is then still larger than what is left, so
  // substr runs to the end of the line. In "ok state=idle queued=0", "state" stops at the space
  // and "queued" at the end.
  return status.substr(valueStart, status.find(' ', valueStart) - valueStart);
}

int IrDeviceSimProcess::Received(std::string_view command) {
  // The added commas make every name start after a comma: in ",zero:1,i:2," the key ",i:" matches
  // only the whole name, and stoi stops at the next comma.
  const std::string counts = "," + StatusField("received") + ",";
  const std::string key = "," + std::string(command) + ":";
  const auto start = counts.find(key);
  if (start == std::string::npos)
    return -1;
  return std::stoi(counts.substr(start + key.size()));
}

// A simulator that stops answering does not give false here: StatusField throws once its reply
// times out.
bool IrDeviceSimProcess::WaitForState(std::string_view state) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end) {
    if (StatusField("state") == state)
      return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

std::string IrDeviceSimProcess::ReadReply() {
  const std::optional<std::string> line = process_.ReadLine(kReplyTimeoutMs);
  if (!line)
    throw std::runtime_error("the simulator did not answer");
  return *line;
}

}  // namespace velmora::testing
