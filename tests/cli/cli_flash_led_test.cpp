// velmora-remote-cli flash-led against the device simulator, a port where nothing answers and
// a missing device.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/irdevice_sim_process.h"
#include "support/run_process.h"

namespace velmora {
namespace {

using Outcome = testing::ProgramOutcome;

// The settings path lies in a folder that does not exist, so these tests also need flash-led to
// work without a settings file.
Outcome RunCli(std::vector<std::string> args) {
  args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", "/nonexistent-dir/velmora.ini"});
  return testing::RunProgram(std::move(args));
}

TEST(CliFlashLedTest, FlashesTheLedOfTheNamedDevice) {
  testing::IrDeviceSimProcess sim;
  // The fault has to be set before the program starts. With it set once, the program must send "i"
  // twice and still end with exit code 0.
  ASSERT_EQ(sim.Command("fault yes-to-i 1").rfind("ok", 0), 0U);
  const Outcome outcome = RunCli({"flash-led", "--device", sim.TerminalPath()});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
  EXPECT_NE(outcome.output.find(sim.TerminalPath()), std::string::npos) << outcome.output;
  EXPECT_EQ(sim.Received("i"), 2);
}

// A port with nothing attached: the request goes out and nobody answers.
TEST(CliFlashLedTest, APortWhereNothingAnswersIsAFailedTest) {
  // O_CLOEXEC keeps the program from inheriting the master side, and O_NOCTTY keeps the terminal
  // from becoming the test's controlling one.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  grantpt(master);
  // The terminal side cannot be opened until it is unlocked, so this comes before the program
  // runs. The master stays open until the program has ended, or the port would hang up instead of
  // staying silent.
  unlockpt(master);
  char name[128] = {};
  ptsname_r(master, name, sizeof name);
  const Outcome outcome = RunCli({"flash-led", "--device", name});
  close(master);
  EXPECT_EQ(outcome.exitCode, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("no answer to the LED flash request"), std::string::npos)
      << outcome.output;
  EXPECT_EQ(outcome.output.find("LED flashed"), std::string::npos) << outcome.output;
}

TEST(CliFlashLedTest, PortThatCannotBeOpenedIsAClearError) {
  const Outcome outcome = RunCli({"flash-led", "--device", "/dev/velmora-no-such-port"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.output.find("/dev/velmora-no-such-port"), std::string::npos) << outcome.output;
  // The message must carry the system's reason as well as the path.
  EXPECT_NE(outcome.output.find("No such file or directory"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace velmora
