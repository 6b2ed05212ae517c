/*
 * Starts the simulator with its standard input and output on pipes and talks to it line by line.
 * The first line it prints is taken as the terminal path; after that each command written is
 * answered by one reply line, so the status queries all rest on Command and, beneath it, ReadLine.
 * Bytes read past a line wait in buffered_ for the next call. Calls must not overlap, since one
 * reader could take the other's reply.
 */
#include "irdevice_sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kReplyTimeoutMs = 10000;

}  // namespace

IrDeviceSimProcess::IrDeviceSimProcess(const std::vector<std::string>& extraArgs) {
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe2 failed");
  }
  std::vector<std::string> args{VELMORA_IRDEVICE_SIM, "--seed", "7"};
  const char* log = std::getenv("VELMORA_SIM_LOG");
  if (!log || std::string_view(log) != "1")
    args.emplace_back("--quiet");
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies dup2 makes lose close-on-exec and so survive in the child, while the O_CLOEXEC
  // originals close at its exec.
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Once the parent has closed its copies of the child's ends, read reports end of file when the
  // child exits.
  close(input[0]);
  close(output[1]);
  toChild_ = input[1];
  fromChild_ = output[0];
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error(std::string("cannot start ") + VELMORA_IRDEVICE_SIM);
  }
  terminalPath_ = ReadLine();
}

IrDeviceSimProcess::~IrDeviceSimProcess() {
  if (toChild_ >= 0) {
    const std::string quit = "quit\n";
    [[maybe_unused]] const ssize_t ignored = write(toChild_, quit.data(), quit.size());
    close(toChild_);
  }
  if (fromChild_ >= 0)
    close(fromChild_);
  if (pid_ <= 0)
    return;
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_)
      return;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string IrDeviceSimProcess::Command(const std::string& line) {
  const std::string text = line + "\n";
  if (write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write to the simulator");
  }
  return ReadLine();
}

std::string IrDeviceSimProcess::StatusField(std::string_view name) {
  const std::string status = Command("status");
  // The leading space and the "=" keep a name from matching inside a longer one.
  const std::string key = " " + std::string(name) + "=";
  const auto start = status.find(key);
  if (start == std::string::npos)
    return {};
  const auto valueStart = start + key.size();
  // For the last field find gives npos, and substr cuts the oversized length at the end of the
  // reply.
  return status.substr(valueStart, status.find(' ', valueStart) - valueStart);
}

int IrDeviceSimProcess::Received(std::string_view command) {
  // Commas on both sides let the first and last counts match like the others: with "zero:1,i:2",
  // the key ",i:" is found and stoi reads 2, stopping at the comma. A command that is not listed
  // gives -1.
  const std::string counts = "," + StatusField("received") + ",";
  const std::string key = "," + std::string(command) + ":";
  const auto start = counts.find(key);
  if (start == std::string::npos)
    return -1;
  return std::stoi(counts.substr(start + key.size()));
}

bool IrDeviceSimProcess::WaitForState(std::string_view state) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < end) {
    if (StatusField("state") == state)
      return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

std::string IrDeviceSimProcess::ReadLine() {
  for (;;) {
    const auto newline = buffered_.find('\n');
    if (newline != std::string::npos) {
      std::string line = buffered_.substr(0, newline);
      buffered_.erase(0, newline + 1);
      return line;
    }
    pollfd fd{fromChild_, POLLIN, 0};
    // The limit holds for each wait, not for the whole line: a chunk that arrives without a
    // newline starts it anew.
    if (poll(&fd, 1, kReplyTimeoutMs) <= 0)
      throw std::runtime_error("the simulator did not answer");
    char chunk[512];
    const ssize_t got = read(fromChild_, chunk, sizeof chunk);
    if (got <= 0)
      throw std::runtime_error("the simulator has ended");
    buffered_.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace velmora::testing
