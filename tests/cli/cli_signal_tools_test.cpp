// velmora-remote-cli conflicts on settings files, and send against the device simulator on a
// pseudo-terminal: the bytes and the channel it transmits, a device that does not answer and
// a port that reception holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "command_table/hex_codec.h"
#include "platform/locale/cp932_codec.h"
#include "support/child_process.h"
#include "support/fakes/test_signals.h"
#include "support/irdevice_sim_process.h"
#include "support/run_process.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::Signal;
using testing::Varied;
using Outcome = testing::ProcessResult;

// Runs the program on settings files built from rows of captions and signals, first to compare the
// signals with each other, then to transmit one through a simulated device. SettingsFolder writes
// the rows and runs the program on the result. The conflicts cases are parameters, each with its
// own file, arguments and expected exit code. The send tests share a file of two rows and question
// the simulator afterwards, so they check what reached the device as well as what the program
// printed.
struct Row {
  const char* caption;  // UTF-8
  RemoteDataBlock data;
  int category = 2;
  const char* tuner = "";
};

// Owns its temporary folder from constructor to destructor. A copy would name the same folder and
// remove it a second time, so pass it by reference.
class SettingsFolder {
 public:
  SettingsFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-signal-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    path_ = (folder_ / "velmora-remote.ini").string();
  }
  ~SettingsFolder() { std::filesystem::remove_all(folder_); }

  // Replaces the whole file. A row's position in the vector becomes its row number in the program,
  // and appData must consist of complete lines, since the first row's section header follows it
  // directly.
  void Write(const std::string& appData, const std::vector<Row>& rows) const {
    std::ofstream file(path_, std::ios::binary);
    file << "[@AppData]\r\n" << appData;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Commands of their own: a save keeps one record per identity.
      file << "[r" << i << "]\r\nCategory=" << rows[i].category << "\r\nCommand=c" << i
           << "\r\nCaption=" << Utf8ToCp932(rows[i].caption)
           << "\r\nBeforeCommand=" << rows[i].tuner << "\r\nRemoteData=" << HexEncode(rows[i].data)
           << "\r\n";
    }
  }

  Outcome Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", path_});
    return testing::RunProcess(args);
  }

  // For a test that starts the program itself, as a child process that keeps running.
  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

struct ConflictsCase {
  const char* name;
  const char* appData;
  std::vector<Row> rows;
  std::vector<std::string> args;
  // 1 when at least one pair is shadowed, 0 when there are none or only near ones, 2 for arguments
  // that are refused.
  int exitCode;
  // Searched for as part of the output. An empty string matches any output, which leaves the exit
  // code as the only check.
  const char* printed;  // on standard output
};

class CliConflictsTest : public ::testing::TestWithParam<ConflictsCase> {};

TEST_P(CliConflictsTest, ListsThePairsAndExitsByWhetherOneIsShadowed) {
  const ConflictsCase& p = GetParam();
  SettingsFolder settings;
  settings.Write(p.appData, p.rows);
  std::vector<std::string> args{"conflicts"};
  args.insert(args.end(), p.args.begin(), p.args.end());
  const Outcome outcome = settings.Run(args);
  EXPECT_EQ(outcome.exitCode, p.exitCode) << outcome.out << outcome.err;
  EXPECT_NE(outcome.out.find(p.printed), std::string::npos) << outcome.out << outcome.err;
}

// Signals far enough apart not to conflict: the table case holds kPower and kMute and still counts
// 0 near pairs. Only copies and variations of one signal meet.
const RemoteDataBlock kPower = Signal(1);
const RemoteDataBlock kMute = Signal(2);
const RemoteDataBlock kInput = Signal(3);

// With a margin of 2 points, a pair whose bit ratio lies between 97.40% and 99.40% is near, and
// above that it is shadowed. Two differing bits of 700 give 99.71%, shadowed; ten give 98.57%,
// near. A margin of 0 leaves no room between the bounds, so the same ten bits are not listed. The
// two 1ch rows differ only in their tuner command, so TunerShare alone decides between counting
// and shadowing.
INSTANTIATE_TEST_SUITE_P(
    Tables, CliConflictsTest,
    ::testing::Values(
        ConflictsCase{"ShadowedAsTsv",
                      "",
                      {{"電源", kPower}, {"消音", kMute}, {"電源2", kPower}, {"入力", kInput}},
                      {"--tsv"},
                      1,
                      "shadowed\t0\t電源\t2\t電源2\t100\t90\n"},
        ConflictsCase{"ShadowedAsTable",
                      "",
                      {{"Power", kPower}, {"Mute", kMute}, {"Power again", Varied(kPower, 2)}},
                      {},
                      1,
                      "1 shadowed, 0 near (margin 2%: bit ratio above 97.40%, angle above 81.34 "
                      "Deg)."},
        // 10 bits of 700 differ: 98.57%, within 2 points of the threshold.
        ConflictsCase{"NearOnlyIsNoFailure",
                      "SafeMatch=0\r\n",
                      {{"Power", kPower}, {"Power varied", Varied(kPower, 10)}},
                      {},
                      0,
                      "0 shadowed, 1 near (margin 2%: bit ratio above 97.40%, safe match off)."},
        ConflictsCase{"NoMarginNoNear",
                      "SafeMatch=0\r\n",
                      {{"Power", kPower}, {"Power varied", Varied(kPower, 10)}},
                      {"--margin", "0"},
                      0,
                      "No shadowed or near pairs (margin 0%"},
        ConflictsCase{"SharedBetweenTunersIsCountedNotListed",
                      "",
                      {{"1ch", kPower, 3, "cnt?d=1"}, {"1ch", kPower, 3, "cnt?d=2"}},
                      {},
                      0,
                      "1 pair shares its button between tuners (TunerShare)"},
        ConflictsCase{"TunerShareOffShadows",
                      "TunerShare=0\r\n",
                      {{"1ch", kPower, 3, "cnt?d=1"}, {"1ch", kPower, 3, "cnt?d=2"}},
                      {"--tsv"},
                      1,
                      "shadowed\t0\t1ch\t1\t1ch\t100\t90\n"},
        ConflictsCase{"MarginOutOfRange", "", {{"Power", kPower}}, {"--margin", "101"}, 2, ""}),
    [](const auto& param) { return std::string(param.param.name); });

class CliSendTest : public ::testing::Test {
 protected:
  CliSendTest() {
    // Row 0 can be sent; row 1 exists but has an empty signal, for the refusal.
    settings_.Write("", {{"Power", kPower}, {"Nothing learned", RemoteDataBlock{}}});
  }

  Outcome Send(std::vector<std::string> args, const std::string& device) const {
    args.insert(args.begin(), "send");
    args.insert(args.end(), {"--device", device});
    return settings_.Run(args);
  }

  SettingsFolder settings_;
  // Belongs to the fixture, which is built anew for each test, so the counts from Received cover
  // one test only.
  testing::IrDeviceSimProcess sim;
};

// Brings HexEncode's digits to the lower case used in the simulator's answer. The parameter is an
// unsigned char because tolower is undefined for negative values, which a plain char can have.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

TEST_F(CliSendTest, TransmitsTheLearnedBytesOnTheChosenChannel) {
  // The two ends of the accepted range, 1 to 4.
  for (const char* channel : {"1", "4"}) {
    const Outcome outcome = Send({"0", "--channel", channel}, sim.TerminalPath());
    ASSERT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out, "Sent row 0 (Power) on channel " + std::string(channel) + " through " +
                               sim.TerminalPath() + "\n");
    EXPECT_EQ(sim.Command("last-tx"),
              "ok channel=" + std::string(channel) + " data=" + Lower(HexEncode(kPower)));
  }
  // One for each of the two sends, so nothing was transmitted twice.
  EXPECT_EQ(sim.Received("t"), 2);
}

TEST_F(CliSendTest, RefusesWhatCannotBeSentBeforeOpeningThePort) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"1"}, "row 1 (Nothing learned) holds no learned signal"},
      {{"0", "--channel", "5"}, "invalid channel: '5' (1 to 4)"},
      {{"0", "--channel", "0"}, "invalid channel: '0' (1 to 4)"},
      {{"2"}, "no row 2"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Send(c.args, sim.TerminalPath());
    EXPECT_EQ(outcome.exitCode, 2) << c.error;
    EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
  }
  // Counts cannot be negative, so a sum of 0 means each is 0: the checks on row and channel came
  // before any of these commands went out.
  EXPECT_EQ(sim.Received("zero") + sim.Received("i") + sim.Received("t"), 0);
}

TEST_F(CliSendTest, DeviceThatDoesNotAnswerIsAnError) {
  // rfind from position 0 can match only at the start, which makes this a test for the prefix ok.
  ASSERT_EQ(sim.Command("fault silent").rfind("ok", 0), 0U);
  const Outcome outcome = Send({"0"}, sim.TerminalPath());
  // A device failure gives 1, unlike the 2 of a request refused beforehand.
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.err.find("did not confirm the transmission"), std::string::npos) << outcome.err;
  EXPECT_EQ(sim.Command("last-tx"), "ok none");
}

TEST_F(CliSendTest, PortHeldByReceptionIsBusy) {
  testing::ChildProcess listen({VELMORA_REMOTE_CLI, "--settings", settings_.Path(), "listen",
                                "--device", sim.TerminalPath()},
                               false, "/dev/null");
  // Reception has opened the port once its first byte reaches the device.
  const auto end = std::chrono::steady_clock::now() + 10s;
  // The loop ends on the first byte or after ten seconds, whichever comes first, so the assertion
  // after it has to tell the two apart.
  while (sim.Received("zero") == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(10ms);
  ASSERT_GT(sim.Received("zero"), 0);

  const Outcome outcome = Send({"0"}, sim.TerminalPath());
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.err.find("The port is busy"), std::string::npos) << outcome.err;
  // The refused send put nothing on the line that reception was using.
  EXPECT_EQ(sim.Received("t"), 0);
  // Has to come before the next send, which needs the port that this process holds.
  listen.Stop();

  // Once reception has let go, the port is free again.
  const Outcome after = Send({"0"}, sim.TerminalPath());
  EXPECT_EQ(after.exitCode, 0) << after.err;
}

}  // namespace
}  // namespace velmora
