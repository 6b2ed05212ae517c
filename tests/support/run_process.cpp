#include "support/run_process.h"

#include <sys/wait.h>

#include <optional>
#include <stdexcept>

#include "support/child_process.h"

namespace velmora::testing {
namespace {

// A program that runs longer than this is taken to hang.
constexpr int kProgramLimitMs = 120000;

// Collects what the program prints until it ends (killed after `timeoutMs`); its exit code.
int RunToEnd(ChildProcess& process, std::string& out, std::string& err, int timeoutMs) {
  if (!process.ReadToEnd(out, err, timeoutMs)) {
    process.Stop();
    return -1;
  }
  const std::optional<int> status = process.Wait(timeoutMs);
  if (!status) {
    process.Stop();
    return -1;
  }
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs) {
  ProcessResult result;
  try {
    ChildProcess process(args, ChildOptions{false, true, true, false, {}, {}});
    result.exitCode = RunToEnd(process, result.out, result.err, timeoutMs);
  } catch (const std::runtime_error&) {
    // Not started: exit code -1 and nothing printed.
  }
  return result;
}

ProgramOutcome RunProgram(std::vector<std::string> argv) {
  ProgramOutcome outcome;
  try {
    ChildProcess process(argv, ChildOptions{false, true, false, true, {}, {}});
    std::string unused;
    outcome.exitCode = RunToEnd(process, outcome.output, unused, kProgramLimitMs);
  } catch (const std::runtime_error&) {
    // Not started: exit code -1 and nothing printed.
  }
  return outcome;
}

}  // namespace velmora::testing
