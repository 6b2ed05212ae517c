#include "platform/process/posix_program_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "execution/command_line.h"
#include "platform/locale/cp932_codec.h"

extern char** environ;

namespace velmora {

namespace {

// Everything the intermediate child needs, prepared before fork: after fork in a program with
// several threads the child should only make system calls.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigmask(&attributes_, &empty);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setflags(&attributes_,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawn_file_actions_t* Actions() const { return &actions_; }
  const posix_spawnattr_t* Attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

std::string ErrorText(int code) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not be in the buffer.
  return strerror_r(code, buffer, sizeof buffer);
}

}  // namespace

bool PosixProgramLauncher::Launch(const std::string& commandLine, std::string& error) {
  const SplitCommandLineResult split = SplitCommandLine(Cp932ToUtf8(commandLine));
  if (!split.Ok) {
    error = "cannot split the command line: " + split.Error;
    return false;
  }
  if (split.Arguments.empty()) {
    error = "the command line is empty";
    return false;
  }
  std::vector<char*> argv;
  argv.reserve(split.Arguments.size() + 1);
  for (const std::string& argument : split.Arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const SpawnSetup setup;

  const pid_t intermediate = fork();
  if (intermediate < 0) {
    error = "cannot start " + split.Arguments[0] + ": " + ErrorText(errno);
    return false;
  }
  if (intermediate == 0) {
    pid_t program = 0;
    // posix_spawnp reports a failed exec (no such file, no permission) as its result.
    const int result =
        posix_spawnp(&program, argv[0], setup.Actions(), setup.Attributes(), argv.data(), environ);
    _exit(result);
  }
  int status = 0;
  while (waitpid(intermediate, &status, 0) < 0) {
    if (errno == ECHILD) {
      // SIGCHLD is ignored in this process: the system reaped the child and its report is
      // lost. The start most likely worked.
      return true;
    }
    if (errno != EINTR) {
      error = "cannot start " + split.Arguments[0] + ": " + ErrorText(errno);
      return false;
    }
  }
  if (!WIFEXITED(status)) {
    error = "cannot start " + split.Arguments[0] + ": the starting process was killed";
    return false;
  }
  if (WEXITSTATUS(status) != 0) {
    error = "cannot start " + split.Arguments[0] + ": " + ErrorText(WEXITSTATUS(status));
    return false;
  }
  return true;
}

}  // namespace velmora
