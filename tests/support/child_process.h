#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// How a child's standard streams are connected. Unless captured, standard input and output
// are /dev/null and standard error is this process's (or `errorFile`).
struct ChildOptions {
  bool controlInput = false;   // standard input from WriteLine
  bool captureOutput = false;  // standard output to ReadLine and ReadToEnd
  bool captureError = false;   // standard error to ReadToEnd
  bool errorToOutput = false;  // standard error into the same pipe as standard output
  std::string errorFile;       // standard error into this file, truncated
  // The environment, "NAME=value" each; this process's when empty.
  std::vector<std::string> environment;
};

// A program a test starts and stops, started without a shell (argv[0] looked up in PATH when
// it has no slash): SIGTERM at Stop() or destruction, SIGKILL when it has not ended after a
// few seconds.
class ChildProcess {
 public:
  // Raises std::runtime_error when it cannot be started.
  ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options);
  // Standard output captured or not; standard error to `errorFile` when given.
  ChildProcess(const std::vector<std::string>& argv, bool captureOutput,
               const std::string& errorFile = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // The next line of output without its newline, or nothing when none came within
  // `timeoutMs` or the output ended.
  std::optional<std::string> ReadLine(int timeoutMs);
  // Writes `line` and a newline to the program's standard input; false when it cannot.
  bool WriteLine(const std::string& line);
  // Collects standard output and error until both have ended; false when `timeoutMs` passed
  // first.
  bool ReadToEnd(std::string& out, std::string& err, int timeoutMs);

  // Waits for the end without a signal: the exit status as waitpid gives it, or nothing
  // when it has not ended within `timeoutMs`.
  std::optional<int> Wait(int timeoutMs);
  // Sends SIGTERM and waits for the end (SIGKILL after five seconds); the exit status as
  // waitpid gives it, or -1 when it was already stopped.
  int Stop();

 private:
  pid_t pid_ = -1;
  int inputFd_ = -1;
  int outputFd_ = -1;
  int errorFd_ = -1;
  std::string buffer_;
};

}  // namespace velmora::testing
