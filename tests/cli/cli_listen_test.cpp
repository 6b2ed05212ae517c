// velmora-remote-cli listen on real processes: the device simulator on a pseudo-terminal and
// the recorder simulator on 127.0.0.1. A stop (SIGTERM) at random moments of the exchanges, in
// each fault mode of the device and while a command waits on a silent recorder must end the
// program within a second with the settings saved; a device that vanishes at any moment is
// received from again once it is back; stray bytes on the line do not cost the next press.
//
// These tests take a while (about a second per stop, since each run needs a freshly prepared
// port): the faults they catch only show at real moments of real exchanges.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "command_table/hex_codec.h"
#include "platform/locale/cp932_codec.h"
#include "support/child_process.h"
#include "support/fakes/test_signals.h"
#include "support/irdevice_sim_process.h"
#include "support/recorder_sim_process.h"
#include "support/run_process.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::IrDeviceSimProcess;
using testing::RecorderSimProcess;
using Clock = std::chrono::steady_clock;

// Every stop ends within this, settings saved.
constexpr auto kStopLimit = 1s;
// A press after the device came back, or after stray bytes, runs within this.
constexpr int kRunLimitMs = 8000;
// The line the program logs when the learned command runs.
constexpr const char* kRan = "BitCompare: Power = 100% match, break.";

const RemoteDataBlock kPower = testing::Signal(11);

class CliListenTest : public ::testing::Test {
 protected:
  CliListenTest() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-listen-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    settings_ = (folder_ / "velmora-remote.ini").string();
  }
  ~CliListenTest() override { std::filesystem::remove_all(folder_); }

  // One learned command, a tuner selection on the recorder at `address`.
  void WriteSettings(const std::string& address) const {
    std::ofstream(settings_, std::ios::binary)
        << "[@AppData]\r\nControlAddress=" << address
        << "\r\n[power]\r\nCategory=0\r\nCaption=Power\r\nCommand=cnt?d=1\r\nRemoteData="
        << HexEncode(kPower) << "\r\n";
  }

  std::unique_ptr<ChildProcess> StartListen(const std::string& device) const {
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{VELMORA_REMOTE_CLI, "--settings", settings_, "listen", "--device",
                                 device},
        true);
  }

  // The program has begun to prepare the port (its first byte reached the device), and with
  // that it has taken over SIGINT and SIGTERM.
  static bool WaitUntilPreparing(IrDeviceSimProcess& sim) {
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
      if (sim.Received("zero") > 0)
        return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  static void Press(IrDeviceSimProcess& sim, int times = 1) {
    for (int i = 0; i < times; ++i)
      ASSERT_EQ(sim.Command("press " + HexEncode(kPower)).rfind("ok", 0), 0U);
  }

  // Reads the program's output until a line holding `text`; false when none came in time.
  static bool ReadUntil(ChildProcess& listen, const std::string& text, std::string& seen,
                        int timeoutMs = kRunLimitMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
      const auto line = listen.ReadLine(static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
      if (!line)
        return false;
      seen += *line + "\n";
      if (line->find(text) != std::string::npos)
        return true;
    }
    return false;
  }

  // SIGTERM: the program must end in order, soon, and save the settings file. Gives what it
  // printed.
  std::string StopAndCheck(ChildProcess& listen, const std::string& what) {
    std::filesystem::remove(settings_);
    const auto start = Clock::now();
    const int status = listen.Stop();
    const auto took = Clock::now() - start;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what;
    EXPECT_LT(took, kStopLimit) << what;
    EXPECT_TRUE(std::filesystem::exists(settings_)) << what;
    std::string printed;
    while (const auto line = listen.ReadLine(1000))
      printed += *line + "\n";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    RecordProperty("stop_ms_" + std::to_string(++stops_), static_cast<int>(ms));
    return printed;
  }

  std::filesystem::path folder_;
  std::string settings_;
  int stops_ = 0;
};

TEST_F(CliListenTest, StopsPromptlyAtRandomMomentsWithPressesFlowing) {
  RecorderSimProcess recorder({});
  WriteSettings(recorder.BaseUrl());
  std::mt19937 random(20240501);
  std::uniform_int_distribution<int> moment(0, 2500);
  for (int run = 0; run < 6; ++run) {
    IrDeviceSimProcess sim;
    // Waiting presses: every receive request gets one at once.
    Press(sim, 20);
    const auto listen = StartListen(sim.TerminalPath());
    ASSERT_TRUE(WaitUntilPreparing(sim));
    const int after = moment(random);
    std::this_thread::sleep_for(std::chrono::milliseconds(after));
    const std::string printed =
        StopAndCheck(*listen, "run " + std::to_string(run) + ", " + std::to_string(after) + " ms");
    EXPECT_EQ(printed.find("Receive Error"), std::string::npos) << printed;
  }
}

TEST_F(CliListenTest, StopsPromptlyWhileACommandWaitsOnASilentRecorder) {
  RecorderSimProcess silent({"--delay-ms", "30000"});
  WriteSettings(silent.BaseUrl());
  IrDeviceSimProcess sim;
  Press(sim);
  const auto listen = StartListen(sim.TerminalPath());
  std::string seen;
  ASSERT_TRUE(ReadUntil(*listen, "CommandRun Process Start", seen)) << seen;
  std::this_thread::sleep_for(300ms);
  StopAndCheck(*listen, "a request in flight");
}

// A fault of the device, the line after which the stop comes (a random moment later), and
// whether the device fails (which the program rightly logs).
struct FaultCase {
  const char* name;
  const char* fault;
  const char* after;
  bool deviceFails = false;
};

class CliListenFaultTest : public CliListenTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CliListenFaultTest, StopsPromptly) {
  RecorderSimProcess recorder({});
  WriteSettings(recorder.BaseUrl());
  IrDeviceSimProcess sim;
  ASSERT_EQ(sim.Command(std::string("fault ") + GetParam().fault).rfind("ok", 0), 0U);
  Press(sim, 3);
  const auto listen = StartListen(sim.TerminalPath());
  std::string seen;
  ASSERT_TRUE(ReadUntil(*listen, GetParam().after, seen)) << seen;
  std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(GetParam().name)));
  const int later = std::uniform_int_distribution<int>(0, 600)(random);
  std::this_thread::sleep_for(std::chrono::milliseconds(later));
  const std::string printed = StopAndCheck(*listen, std::to_string(later) + " ms after it");
  if (!GetParam().deviceFails) {
    EXPECT_EQ((seen + printed).find("Receive Error"), std::string::npos) << seen << printed;
  }
}

const FaultCase kFaults[] = {
    {"NoStart", "no-start", "Receive Start"},
    {"NoEndMarker", "no-end", "Waiting Start"},
    {"LateEndMarker", "late-end 900", "Waiting Start"},
    {"KeepsAnsweringYes", "yes-to-i 1000000", "Receive Start"},
    {"Garbage", "garbage 20", "Receive Start"},
    {"ShortBlock", "short 100", "Receive Start"},
    {"HangsUp", "hangup", "Dummy Wait", true},
};

INSTANTIATE_TEST_SUITE_P(Faults, CliListenFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& fault) { return std::string(fault.param.name); });

TEST_F(CliListenTest, DeviceThatVanishesIsReceivedFromAgainOnceItIsBack) {
  RecorderSimProcess recorder({});
  WriteSettings(recorder.BaseUrl());
  const std::string link = (folder_ / "irdevice").string();
  IrDeviceSimProcess sim({"--link", link});
  const auto listen = StartListen(link);
  std::mt19937 random(7);
  // First while the fresh port is prepared, then at random moments of the exchanges.
  std::vector<int> moments{300};
  for (int i = 0; i < 2; ++i)
    moments.push_back(std::uniform_int_distribution<int>(0, 1500)(random));
  std::string seen;
  for (const int moment : moments) {
    std::this_thread::sleep_for(std::chrono::milliseconds(moment));
    ASSERT_EQ(sim.Command("unplug").rfind("ok", 0), 0U);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(sim.Command("plug").rfind("ok", 0), 0U);
    Press(sim);
    EXPECT_TRUE(ReadUntil(*listen, kRan, seen)) << "unplugged after " << moment << " ms\n" << seen;
  }
  StopAndCheck(*listen, "after the device came back");
}

TEST_F(CliListenTest, StrayBytesDoNotCostTheNextPress) {
  RecorderSimProcess recorder({});
  WriteSettings(recorder.BaseUrl());
  IrDeviceSimProcess sim;
  const auto listen = StartListen(sim.TerminalPath());
  std::string seen;
  for (const int count : {10, 1000}) {
    ASSERT_TRUE(ReadUntil(*listen, "Receive Start", seen)) << seen;
    ASSERT_TRUE(sim.WaitForState("awaiting-button"));
    // The bytes come while the program waits for a button; the press comes once it has
    // asked for a signal again.
    const int requests = sim.Received("r");
    ASSERT_EQ(sim.Command("noise " + std::to_string(count)).rfind("ok", 0), 0U);
    const auto end = Clock::now() + 10s;
    while (sim.Received("r") == requests && Clock::now() < end)
      std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(sim.WaitForState("awaiting-button"));
    Press(sim);
    EXPECT_TRUE(ReadUntil(*listen, kRan, seen)) << count << " stray bytes\n" << seen;
  }
  StopAndCheck(*listen, "after the stray bytes");
}

TEST_F(CliListenTest, ASerialDeviceSettingOutsideAsciiNamesTheDevice) {
  // The settings file holds the path in code page 932; the system wants UTF-8.
  IrDeviceSimProcess sim;
  const std::filesystem::path device = folder_ / "赤外線受信機";
  std::filesystem::create_symlink(sim.TerminalPath(), device);
  std::ofstream(settings_, std::ios::binary)
      << "[@AppData]\r\nSerialDevice=" << Utf8ToCp932(device.string()) << "\r\n";
  const testing::ProgramOutcome outcome = testing::RunProgram(
      {VELMORA_REMOTE_CLI, "--settings", settings_, "find", "--timeout", "2", "--verbose"});
  EXPECT_NE(outcome.output.find("] Open COM"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace velmora
