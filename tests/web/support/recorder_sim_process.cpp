/*
 * Runs the recorder simulator as a child process and talks to it over loopback HTTP. The
 * constructor starts it, reads the port it chose from the first line of its output and keeps that
 * port for all later requests. The log and state calls are requests to control paths under /_sim/
 * whose text answers are split into lines, and the destructor stops and reaps the child.
 */
#include "web/support/recorder_sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "web/support/loopback.h"

extern char** environ;

namespace velmora::testing {
namespace {

// The first line the simulator writes: "listening on http://127.0.0.1:PORT/nobody/".
std::string ReadFirstLine(int fd, int timeoutMs) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Polling in slices of 100 ms keeps the deadline effective while the child is silent. At the end
  // of output or at the deadline the characters read so far are returned.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 100) <= 0)
      continue;
    char c = 0;
    if (read(fd, &c, 1) != 1)
      break;
    if (c == '\n')
      return line;
    line += c;
  }
  return line;
}

}  // namespace

RecorderSimProcess::RecorderSimProcess(std::vector<std::string> args, const std::string& password) {
  // Port 0 lets the system pick a free port, so simulators running at the same time do not
  // collide.
  std::vector<std::string> argv{VELMORA_RECORDER_SIM, "--port", "0", "--quiet"};
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers lead into the strings of argv, which must stay unchanged until the spawn. The
  // closing null marks the end of the list.
  std::vector<char*> argvPointers;
  for (std::string& arg : argv)
    argvPointers.push_back(arg.data());
  argvPointers.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // An inherited password is dropped, so the child sees one only when the caller passed it.
    if (std::string(*e).rfind("VELMORA_SIM_PASSWORD=", 0) != 0)
      env.emplace_back(*e);
  }
  if (!password.empty())
    env.push_back("VELMORA_SIM_PASSWORD=" + password);
  std::vector<char*> envPointers;
  for (std::string& entry : env)
    envPointers.push_back(entry.data());
  envPointers.push_back(nullptr);

  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of spawned programs. The duplicate made on standard
  // output does not carry the flag and survives.
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  const int rc = posix_spawn(&pid_, argvPointers[0], &actions, nullptr, argvPointers.data(),
                             envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end open, a child that died early would never produce an end of
  // output, and the first read would wait out its whole ten seconds.
  close(pipeFds[1]);
  stdout_ = pipeFds[0];
  if (rc != 0)
    throw std::runtime_error("cannot start " + argv[0]);
  const std::string line = ReadFirstLine(stdout_, 10000);
  const std::size_t colon = line.rfind(':');
  if (line.rfind("listening on http://127.0.0.1:", 0) != 0 || colon == std::string::npos) {
    throw std::runtime_error("the simulator did not start: '" + line + "'");
  }
  // The last colon stands before the port and atoi stops at the slash, so ":40123/nobody/" gives
  // 40123.
  port_ = std::atoi(line.c_str() + colon + 1);
}

RecorderSimProcess::~RecorderSimProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // A hundred waits of 50 ms give the child about five seconds to end by itself before it is
    // killed.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (stdout_ >= 0)
    close(stdout_);
}

std::string RecorderSimProcess::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/nobody/";
}

std::string RecorderSimProcess::Control(const std::string& target) const {
  return RawGet(port_, target).body;
}

std::vector<std::string> RecorderSimProcess::Log(bool headers) const {
  std::istringstream text(Control(headers ? "/_sim/log?headers=1" : "/_sim/log"));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(text, line)) {
    // Lines indented by two spaces are kept whole; the others lose their first word and the space
    // after it.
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
    // Only the first "=" separates, so "a=b=c" gives key "a" with value "b=c". Lines without one
    // are skipped, and a repeated key keeps its last value.
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos)
      state[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return state;
}

}  // namespace velmora::testing
