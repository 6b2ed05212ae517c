/*
 * Spawns a program with its standard streams tied to pipes, files or /dev/null, then talks to it
 * under deadlines and collects its exit status. The constructor keeps this process's pipe ends in
 * the descriptor members, where -1 means closed or never made. ReadLine leaves surplus bytes in
 * `buffer_`, which ReadToEnd hands over first. Wait and Stop set `pid_` to -1 once the child is
 * reaped, so no later signal can reach a process that was given the same id.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace velmora::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStopGraceMs = 5000;

int MillisecondsLeft(Clock::time_point deadline) {
  // The cast drops fractions: with 0.9 ms left the result is 0, which the read loops take as
  // expired.
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Both ends close on exec: the child gets its end through dup2 only.
void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
}

void CloseFd(int& fd) {
  if (fd >= 0)
    close(fd);
  fd = -1;
}

}  // namespace

// The options are filled by position, so this list must follow the field order of ChildOptions.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool captureOutput,
                           const std::string& errorFile)
    : ChildProcess(argv, ChildOptions{false, captureOutput, false, false, errorFile, {}}) {}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  int error[2] = {-1, -1};
  if (options.controlInput)
    MakePipe(input);
  if (options.captureOutput || options.errorToOutput)
    MakePipe(output);
  if (options.captureError)
    MakePipe(error);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.controlInput) {
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  // The pipe also exists when only `errorToOutput` is set, so standard output is then captured as
  // well.
  if (output[1] >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // The first match wins: the shared pipe, then the separate one, then the file. With none of them
  // the child inherits standard error.
  if (options.errorToOutput) {
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
  } else if (options.captureError) {
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
  } else if (!options.errorFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }

  // The spawn call wants arrays of mutable pointers ending in null; these copies own the
  // characters and must outlive the call.
  std::vector<std::string> arguments = argv;
  std::vector<char*> args;
  for (std::string& arg : arguments)
    args.push_back(arg.data());
  args.push_back(nullptr);
  std::vector<std::string> environment = options.environment;
  std::vector<char*> envp;
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  const int result = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(),
                                  environment.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies by now. If this process kept the write ends open, reading would
  // never meet the end of the output.
  CloseFd(input[0]);
  CloseFd(output[1]);
  CloseFd(error[1]);
  inputFd_ = input[1];
  outputFd_ = output[0];
  errorFd_ = error[0];
  // The destructor does not run when this constructor throws, so the descriptors are closed here.
  // The spawn call returns its error code, hence `result` and not errno.
  if (result != 0) {
    pid_ = -1;
    CloseFd(inputFd_);
    CloseFd(outputFd_);
    CloseFd(errorFd_);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(result));
  }
}

// Closing the input first lets a child that reads it see the end; the output ends stay open until
// it has stopped, so its last writes still have a reader.
ChildProcess::~ChildProcess() {
  CloseFd(inputFd_);
  Stop();
  CloseFd(outputFd_);
  CloseFd(errorFd_);
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Looked at before the deadline, so a line already buffered is returned even with a timeout of
    // 0. An unfinished line stays in the buffer.
    const std::size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return line;
    }
    const int left = MillisecondsLeft(deadline);
    if (outputFd_ < 0 || left <= 0)
      return std::nullopt;
    pollfd descriptor{outputFd_, POLLIN, 0};
    if (poll(&descriptor, 1, left) <= 0)
      continue;
    char chunk[512];
    const ssize_t count = read(outputFd_, chunk, sizeof chunk);
    if (count <= 0)
      return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(count));
  }
}

bool ChildProcess::WriteLine(const std::string& line) {
  if (inputFd_ < 0)
    return false;
  const std::string text = line + "\n";
  std::size_t done = 0;
  // A pipe may take only part of the text, so the rest is offered again from `done`.
  while (done < text.size()) {
    const ssize_t written = write(inputFd_, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool ChildProcess::ReadToEnd(std::string& out, std::string& err, int timeoutMs) {
  out += buffer_;
  buffer_.clear();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (outputFd_ >= 0 || errorFd_ >= 0) {
    const int left = MillisecondsLeft(deadline);
    if (left <= 0)
      return false;
    // Both pipes are watched together, since a child blocked on a full one would never finish the
    // other. poll skips a descriptor of -1, so a stream that has ended drops out.
    pollfd fds[2] = {{outputFd_, POLLIN, 0}, {errorFd_, POLLIN, 0}};
    if (poll(fds, 2, left) <= 0)
      continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0)
        continue;
      int& fd = i == 0 ? outputFd_ : errorFd_;
      char chunk[4096];
      const ssize_t count = read(fd, chunk, sizeof chunk);
      if (count <= 0) {
        CloseFd(fd);
      } else {
        (i == 0 ? out : err).append(chunk, static_cast<std::size_t>(count));
      }
    }
  }
  return true;
}

std::optional<int> ChildProcess::Wait(int timeoutMs) {
  if (pid_ < 0)
    return std::nullopt;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    // Asked before the deadline is checked, so a timeout of 0 still notices a child that has
    // ended. This call reaps it, and the status can be had only once.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return status;
    }
    if (Clock::now() >= deadline)
      return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int ChildProcess::Stop() {
  if (pid_ < 0)
    return -1;
  kill(pid_, SIGTERM);
  if (const std::optional<int> status = Wait(kStopGraceMs))
    return *status;
  // SIGKILL cannot be caught or ignored, so the wait that follows needs no deadline.
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

}  // namespace velmora::testing
