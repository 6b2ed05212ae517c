/*
 * Starts a program with posix_spawnp, collects its standard output through a pipe and ends it with
 * signals. ReadLine moves bytes from outputFd_ into buffer_ and hands them out one line at a time.
 * Stop waits for the process and sets pid_ to -1, so a second call, such as the destructor's, does
 * nothing. The pipe stays open until destruction, so output can still be read after Stop.
 */
#include "child_process.h"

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

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool captureOutput,
                           const std::string& errorFile) {
  int pipeFds[2] = {-1, -1};
  // Close-on-exec keeps both ends out of started programs; the copy that dup2 makes on descriptor
  // 1 does not carry the flag.
  if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (captureOutput) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (!errorFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  const int result = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (captureOutput) {
    // Without this, read would never report the end of output, as a writing end would remain open
    // here.
    close(pipeFds[1]);
    outputFd_ = pipeFds[0];
  }
  // posix_spawnp returns the error number. The destructor does not run after a throw here, so the
  // reading end is closed by hand.
  if (result != 0) {
    pid_ = -1;
    if (outputFd_ >= 0) {
      close(outputFd_);
    }
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(result));
  }
}

ChildProcess::~ChildProcess() {
  Stop();
  if (outputFd_ >= 0) {
    close(outputFd_);
  }
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const std::size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return line;
    }
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (outputFd_ < 0 || remaining <= 0) {
      return std::nullopt;
    }
    pollfd descriptor{outputFd_, POLLIN, 0};
    if (poll(&descriptor, 1, static_cast<int>(remaining)) <= 0) {
      continue;
    }
    char chunk[512];
    const ssize_t count = read(outputFd_, chunk, sizeof chunk);
    if (count <= 0) {
      return std::nullopt;
    }
    buffer_.append(chunk, static_cast<std::size_t>(count));
  }
}

int ChildProcess::Stop() {
  if (pid_ < 0) {
    return -1;
  }
  kill(pid_, SIGTERM);
  int status = 0;
  // 500 rounds of 10 ms give the program about five seconds before SIGKILL.
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

}  // namespace velmora::testing
