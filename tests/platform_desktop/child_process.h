#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// A program a test starts and stops: SIGTERM at Stop() or destruction, SIGKILL when it has not
// ended after a few seconds. Its standard output can be read line by line.
class ChildProcess {
 public:
  // Starts `argv` (argv[0] looked up in PATH) with standard input from /dev/null. With
  // `captureOutput` its standard output comes to ReadLine, otherwise it goes to /dev/null.
  // Standard error is `errorFile` when given, else this process's. Raises std::runtime_error
  // when it cannot be started.
  ChildProcess(const std::vector<std::string>& argv, bool captureOutput,
               const std::string& errorFile = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // The next line of output without its newline, or nothing when none came within
  // `timeoutMs` or the output ended.
  std::optional<std::string> ReadLine(int timeoutMs);

  // Sends SIGTERM and waits for the end; the exit status as waitpid gives it, or -1 when it
  // was already stopped.
  int Stop();

 private:
  pid_t pid_ = -1;
  int outputFd_ = -1;
  std::string buffer_;
};

}  // namespace velmora::testing
