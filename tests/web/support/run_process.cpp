/*
 * Runs a program to its end, or until a timeout, and collects its standard output, standard error
 * and exit code through two pipes read in one loop.
 */
#include "web/support/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace velmora::testing {

ProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs) {
  ProcessResult result;
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
    return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  if (rc == 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool outOpen = true;
    bool errOpen = true;
    while ((outOpen || errOpen) && std::chrono::steady_clock::now() < deadline) {
      // Both pipes are watched together, since a child blocked on a full error pipe would never
      // finish its output. Poll ignores an entry whose descriptor is -1, which retires a finished
      // stream.
      pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                       {errOpen ? errPipe[0] : -1, POLLIN, 0}};
      if (poll(fds, 2, 100) <= 0)
        continue;
      char buffer[4096];
      for (int i = 0; i < 2; ++i) {
        // Any event counts, not only readable data: a hang-up must also reach the read below,
        // whose result of 0 marks the stream as finished.
        if (fds[i].revents == 0)
          continue;
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
          (i == 0 ? outOpen : errOpen) = false;
        } else {
          (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
        }
      }
    }
    // A stream still open here means the deadline passed. The wait below then reaps the killed
    // child, and exitCode keeps its initial value because the child did not exit normally.
    if (outOpen || errOpen)
      kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
      result.exitCode = WEXITSTATUS(status);
  }
  close(outPipe[0]);
  close(errPipe[0]);
  return result;
}

}  // namespace velmora::testing
