// velmora-remote-cli learn against the device simulator on a pseudo-terminal: the signals
// learned and saved, and a time-out that changes nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "matching/md5.h"
#include "matching/remote_data.h"
#include "support/irdevice_sim_process.h"
#include "support/run_process.h"

namespace velmora {
namespace {

using Outcome = testing::ProgramOutcome;

// The outcome holds a single text, in which the tests look for results, log lines and error
// messages alike.
Outcome RunCli(const std::string& settings, std::vector<std::string> args) {
  args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", settings});
  return testing::RunProgram(std::move(args));
}

// A signal of the given bytes after a quiet lead-in, as hexadecimal digits for "press".
RemoteDataBlock Block(std::uint8_t seed) {
  // Bytes outside 4 to 119 stay zero. Within them the sum is cut to 8 bits: for seed 1, byte 4 is
  // 31 + 28 = 59 and byte 40 is 311 - 256 = 55. Seeds 1 and 2 differ in each of these bytes, by 31
  // modulo 256.
  RemoteDataBlock block{};
  for (std::size_t i = 4; i < 120; ++i)
    block[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
  return block;
}

// Writes the high half of each byte first, so 59 becomes "3b". The same digits serve as the
// RemoteData value in the settings file and as the argument of the simulator's press command.
std::string Hex(const RemoteDataBlock& block) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : block) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliLearnTest : public ::testing::Test {
 protected:
  CliLearnTest() {
    // mkdtemp writes the unique name over the six X's in place, so the pattern must be a
    // modifiable string and not a literal.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-learn-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    settings_ = (folder_ / "velmora-remote.ini").string();
    // Only row 2 starts with a signal, Block(9). Rows 0 and 1 start empty, so a test can tell a
    // row that was learned from one left alone.
    std::ofstream(settings_, std::ios::binary)
        << "[@AppData]\r\nResvThrough=200\r\n"
           "[power]\r\nCategory=1\r\nCaption=Power\r\nCommand=cnt?bt=1\r\n"
           "[mute]\r\nCategory=1\r\nCaption=Mute\r\nCommand=cnt?bt=3\r\n"
           "[input]\r\nCategory=1\r\nCaption=Input\r\nCommand=cnt?bt=9\r\nRemoteData="
        << Hex(Block(9)) << "\r\n";
  }
  ~CliLearnTest() override { std::filesystem::remove_all(folder_); }

  // Presses wait in the simulator for the program's receive requests.
  void Press(const RemoteDataBlock& block) {
    // rfind with position 0 tests for the prefix "ok". A failed ASSERT here leaves only this
    // helper, and the test itself runs on.
    ASSERT_EQ(sim.Command("press " + Hex(block)).rfind("ok", 0), 0U);
  }
  Outcome Learn(const std::string& row, const std::string& count, const std::string& timeout) {
    return RunCli(settings_, {"learn", row, "--count", count, "--timeout", timeout, "--device",
                              sim.TerminalPath()});
  }

  std::filesystem::path folder_;
  std::string settings_;
  // The fixture is built anew for each test, so presses left waiting by one test cannot reach the
  // next.
  testing::IrDeviceSimProcess sim;
};

TEST_F(CliLearnTest, StoresTheLastOfTheSignalsAndSaves) {
  // Both presses are queued before the program starts, and their order matters: the hash expected
  // below is that of the second.
  Press(Block(1));
  Press(Block(2));

  const Outcome outcome = Learn("1", "2", "60");

  ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
  const RemoteDataBlock second = Block(2);
  const std::string hash = MD5Digest(second.data(), second.size());
  EXPECT_NE(outcome.output.find("Row 1 (Mute) learned 2 signals: " + hash), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("] Open COM"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("] Receive Success"), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("CommandRun Process Start"), std::string::npos)
      << "learned signals are not matched";
  // Two different signals for one button: the check warns, and still nothing else changes.
  EXPECT_NE(outcome.output.find("Learning check: the 2 signals vary: 1 of 1 pairs would not "
                                "match each other"),
            std::string::npos)
      << outcome.output;

  // A new process reads the settings file again, so this shows that the signal was saved and not
  // merely reported.
  const Outcome shown = RunCli(settings_, {"show", "1"});
  EXPECT_NE(shown.output.find("RemoteDataHash:       " + hash), std::string::npos) << shown.output;
  const Outcome other = RunCli(settings_, {"show", "0"});
  EXPECT_NE(other.output.find("(nothing learned)"), std::string::npos) << other.output;
}

TEST_F(CliLearnTest, SaysWhenTheSamplesAgreeAndWhichCommandTheSignalShadows) {
  // The button of row 2, learned again into row 1 (one press with a bit off): row 1 now
  // comes first and runs for it.
  RemoteDataBlock varied = Block(9);
  // Flips a single bit, enough to bring the agreement of the two samples to 99.86% instead of
  // 100%.
  varied[60] ^= 0x04;
  // The varied press goes first because the last signal is the one stored. Row 1 thus ends up with
  // exactly Block(9), which is why the check against row 2 reports 100.00%.
  Press(varied);
  Press(Block(9));

  const Outcome outcome = Learn("1", "2", "60");

  ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("Learning check: the 2 signals agree (lowest bit ratio 99.86%"),
            std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find("Learning check: row 1 (Mute) shadows row 2 (Input) (bit ratio "
                                "100.00%, angle 90.00 Deg): the button of row 2 runs row 1."),
            std::string::npos)
      << outcome.output;
  const Outcome input = RunCli(settings_, {"show", "2"});
  EXPECT_NE(input.output.find(MD5Digest(Block(9).data(), kRemoteDataSize)), std::string::npos)
      << "the shadowed command keeps its signal";
}

TEST_F(CliLearnTest, TimeOutChangesNothing) {
  // One signal of the two asked for: the record keeps what it had, the file is not written.
  Press(Block(1));
  const std::string before = ReadFile(settings_);

  // The second signal never comes, so this run lasts the full three seconds.
  const Outcome outcome = Learn("0", "2", "3");

  EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
  EXPECT_NE(outcome.output.find("got 1 of 2 signals within 3 seconds; nothing was changed"),
            std::string::npos)
      << outcome.output;
  EXPECT_EQ(ReadFile(settings_), before);
}

TEST_F(CliLearnTest, PortThatCannotBeOpenedIsNamedInTheErrorAtOnce) {
  const std::string before = ReadFile(settings_);
  const auto start = std::chrono::steady_clock::now();
  // Calls RunCli directly, since Learn would pass the simulator's terminal as the device.
  const Outcome outcome =
      RunCli(settings_, {"learn", "0", "--timeout", "60", "--device", "/dev/velmora-no-such-port"});
  EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
  EXPECT_NE(outcome.output.find(
                "velmora-remote-cli: Cannot open serial port /dev/velmora-no-such-port: No such"),
            std::string::npos)
      << outcome.output;
  // Told, not waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(ReadFile(settings_), before);
}

}  // namespace
}  // namespace velmora
