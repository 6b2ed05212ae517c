// velmora-remote-cli flash-led against the device simulator and against a missing device.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irdevice_sim_process.h"

extern char** environ;

namespace velmora {
namespace {

struct Outcome {
  // Stays -1 when the program could not be started or did not exit normally, so it cannot be
  // mistaken for a real exit code.
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

Outcome RunCli(std::vector<std::string> args) {
  // The program path goes in front because it also serves as argv[0]. The settings path lies in a
  // directory that should not exist, which keeps the settings of the machine out of the test.
  args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", "/nonexistent-dir/velmora.ini"});
  // Holds pointers into the strings of args, so args must not change from here until the spawn.
  // The list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 do not
  // inherit the flag and stay open there.
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // As long as this process held a write end, the read loop below would never see the end of the
  // output.
  close(pipeFds[1]);
  Outcome outcome;
  if (error != 0) {
    close(pipeFds[0]);
    return outcome;
  }
  char chunk[512];
  // Reads to the end before waiting for the child: a child that filled the pipe would block, and
  // waitpid would then never return.
  for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
    outcome.output.append(chunk, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(CliFlashLedTest, FlashesTheLedOfTheNamedDevice) {
  testing::IrDeviceSimProcess sim;
  ASSERT_EQ(sim.Command("fault yes-to-i 1").rfind("ok", 0), 0U);
  const Outcome outcome = RunCli({"flash-led", "--device", sim.TerminalPath()});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  EXPECT_NE(outcome.output.find(sim.TerminalPath()), std::string::npos) << outcome.output;
  // One "yes" makes the program ask again, so the device sees two requests.
  EXPECT_EQ(sim.Received("i"), 2);
}

TEST(CliFlashLedTest, PortThatCannotBeOpenedIsAClearError) {
  const Outcome outcome = RunCli({"flash-led", "--device", "/dev/velmora-no-such-port"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.output.find("/dev/velmora-no-such-port"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("No such file or directory"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace velmora
