// velmora-remote-cli with recordings of a real remote's buttons: capture, learn --capture,
// listen and find on a recording against the recorder simulator on 127.0.0.1, the refusals of
// bad recordings, and the device commands on a device that cannot do what they ask.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ir_corpus/capture_writer.h"
#include "matching/bit_pattern.h"
#include "support/ir_test_presses.h"
#include "support/irdevice_sim_process.h"
#include "support/recorder_sim_process.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;
using testing::NecPress;
using ::testing::Not;

constexpr std::uint64_t kButtonA = 0x00FF;
constexpr std::uint64_t kButtonB = 0x807F;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliCaptureTest : public ::testing::Test {
 protected:
  CliCaptureTest() {
    settings_ = Path("velmora-remote.ini");
    std::ofstream(settings_, std::ios::binary)
        << "[@AppData]\r\nResvThrough=100\r\n"
           "[power]\r\nCategory=1\r\nCaption=Power\r\nCommand=cnt?bt=1\r\n"
           "[mute]\r\nCategory=1\r\nCaption=Mute\r\nCommand=cnt?bt=3\r\n";
  }

  std::string Path(const std::string& name) const { return (folder_.Path() / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  testing::ProgramOutcome Cli(std::vector<std::string> args) const {
    args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", settings_});
    return testing::RunProgram(std::move(args));
  }

  testing::TempFolder folder_;
  std::string settings_;
};

// One line of 480 hexadecimal digits per press, the same for a file and standard input, and
// the same for another recording of the same button in the other text format.
TEST_F(CliCaptureTest, CapturePrintsOneBlockPerPress) {
  std::vector<PulseSample> samples = NecPress(kButtonA, 1);
  const std::vector<PulseSample> b = NecPress(kButtonB, 2);
  samples.insert(samples.end(), b.begin(), b.end());
  const std::string file = Write("two.mode2", corpus::WriteMode2Text(samples));
  const testing::ProgramOutcome outcome = Cli({"capture", file});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
  std::istringstream lines(outcome.output);
  std::vector<std::string> blocks;
  for (std::string line; std::getline(lines, line);)
    blocks.push_back(line);
  ASSERT_EQ(blocks.size(), 2U) << outcome.output;
  EXPECT_EQ(blocks[0].size(), 480U);
  EXPECT_NE(blocks[0], blocks[1]);

  const std::string again = Write("a.irctl", corpus::WriteIrCtlText(NecPress(kButtonA, 3)));
  EXPECT_EQ(Cli({"capture", again}).output, blocks[0] + "\n");
  const testing::ProcessResult piped =
      testing::RunProcess({"/bin/sh", "-c",
                           std::string(VELMORA_REMOTE_CLI) + " --settings '" + settings_ +
                               "' capture < '" + file + "'"});
  EXPECT_EQ(piped.out, outcome.output);

  const testing::ProgramOutcome explained = Cli({"capture", "--explain", again});
  EXPECT_EQ(explained.exitCode, 0);
  EXPECT_THAT(explained.output, HasSubstr("NEC"));
}

// More signals asked for than the recording holds: said at once, not as a time-out.
TEST_F(CliCaptureTest, LearningMorePressesThanTheRecordingHoldsSaysHowManyItHolds) {
  const std::string file = Write("one.mode2", corpus::WriteMode2Text(NecPress(kButtonA, 1)));
  const std::string before = ReadFile(settings_);
  const testing::ProgramOutcome outcome = Cli({"learn", "0", "--capture", file, "--count", "2"});
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_THAT(outcome.output, HasSubstr(file + " holds only 1 press with a full frame"));
  EXPECT_THAT(outcome.output, Not(HasSubstr("within")));
  EXPECT_EQ(ReadFile(settings_), before);
}

struct BadRecording {
  const char* Name;
  std::string Bytes;
  const char* Says;
};

class CliBadCaptureTest : public CliCaptureTest,
                          public ::testing::WithParamInterface<BadRecording> {};

// Refused with the file (and the line where there is one), exit code 2, nothing stored.
TEST_P(CliBadCaptureTest, IsRefusedNamingFileAndLineAndNothingIsStored) {
  const std::string file = Write("bad", GetParam().Bytes);
  const std::string before = ReadFile(settings_);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"capture", file},
                                               {"learn", "0", "--capture", file},
                                               {"listen", "--device", file}}) {
    SCOPED_TRACE(args[0]);
    const testing::ProgramOutcome outcome = Cli(args);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr(file + ": " + GetParam().Says));
  }
  EXPECT_EQ(ReadFile(settings_), before);
}

std::string TrainWithoutPause() {
  std::string text;
  for (int i = 0; i < 6000; ++i)
    text += "pulse 560\nspace 560\n";
  return text + "pulse 560\n";
}

std::string NotSamples() {
  std::string bytes(64, '\0');
  for (std::size_t i = 0; i < bytes.size(); i += 4)
    bytes[i + 3] = '\x7F';
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, CliBadCaptureTest,
    ::testing::Values(BadRecording{"UnknownLine", "pulse 9000\nspace 4500\nhello\n", "line 3"},
                      BadRecording{"ZeroDuration", "pulse 9000\nspace 0\n", "line 2"},
                      BadRecording{"OverSixteenSeconds", "pulse 9000\nspace 17000000\n", "line 2"},
                      BadRecording{"NoFrame", "space 100000\n", "no frame"},
                      BadRecording{"Empty", "", "no frame"},
                      BadRecording{"PulseTrain", TrainWithoutPause(), "line 1"},
                      BadRecording{"BinaryNotMode2", NotSamples(), "sample 1"}),
    [](const ::testing::TestParamInfo<BadRecording>& param) { return param.param.Name; });

// A recording whose press gives no block: --explain says of each press why, and the refusal
// stands.
TEST_F(CliCaptureTest, ExplainSaysWhyAPressGivesNoBlock) {
  struct Case {
    std::string Recording;
    const char* Says;
  };
  // Seven lengths of pulse and seven of space, each clearly apart: more than a block keeps.
  std::string manyLengths;
  const std::uint32_t pulses[] = {300, 700, 1200, 1800, 2500, 3300, 4200};
  const std::uint32_t spaces[] = {400, 900, 1500, 2200, 3000, 3900, 4900};
  for (std::size_t i = 0; i < 16; ++i) {
    manyLengths += "pulse " + std::to_string(pulses[i % 7]) + "\n";
    if (i < 15)
      manyLengths += "space " + std::to_string(spaces[i * 3 % 7]) + "\n";
  }
  const Case cases[] = {
      {manyLengths + "timeout 125000\n", "a frame of 14 lengths of pulse and space"},
      {"space 100000\npulse 300\nspace 100000\npulse 250\ntimeout 125000\n",
       "every frame is too short to be a button's"},
      // An NEC leader with bits too scattered to read.
      {"pulse 9000\nspace 4500\npulse 560\nspace 560\npulse 560\nspace 1100\npulse 560\n"
       "space 1690\npulse 560\nspace 800\npulse 560\nspace 1300\npulse 560\nspace 560\n"
       "pulse 560\nspace 1000\npulse 560\ntimeout 125000\n",
       "the frame begins as a known protocol does"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Says);
    const std::string file = Write("refused", c.Recording);
    const testing::ProgramOutcome outcome = Cli({"capture", "--explain", file});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_THAT(outcome.output, HasSubstr("press 1:"));
    EXPECT_THAT(outcome.output, HasSubstr(std::string("no block: ") + c.Says));
    EXPECT_THAT(outcome.output, HasSubstr(file + ": no frame"));
  }
}

// The device commands on a recording, which can neither send nor flash: refused commands.
TEST_F(CliCaptureTest, SendAndFlashLedOnARecordingAreRefused) {
  const std::string file = Write("a.mode2", corpus::WriteMode2Text(NecPress(kButtonA, 1)));
  ASSERT_EQ(Cli({"learn", "0", "--capture", file}).exitCode, 0);
  const testing::ProgramOutcome send = Cli({"send", "0", "--device", file});
  EXPECT_EQ(send.exitCode, 2);
  EXPECT_THAT(send.output, HasSubstr("cannot transmit"));
  const testing::ProgramOutcome flash = Cli({"flash-led", "--device", file});
  EXPECT_EQ(flash.exitCode, 2);
  EXPECT_THAT(flash.output, HasSubstr("no LED"));
  const testing::ProgramOutcome devices = Cli({"devices", "--tsv"});
  EXPECT_EQ(devices.exitCode, 0) << devices.output;
}

// A kernel IR device that is not there is no device without a transmitter: the opening's reason
// and exit code 1, as for a port that cannot be opened.
TEST_F(CliCaptureTest, SendToAMissingKernelDeviceSaysWhyItCannotBeOpened) {
  const std::string file = Write("a.mode2", corpus::WriteMode2Text(NecPress(kButtonA, 1)));
  ASSERT_EQ(Cli({"learn", "0", "--capture", file}).exitCode, 0);
  const std::string missing = (std::filesystem::path(file).parent_path() / "lirc9").string();
  const testing::ProgramOutcome send = Cli({"send", "0", "--device", missing});
  EXPECT_EQ(send.exitCode, 1);
  EXPECT_THAT(send.output, HasSubstr(missing + ": no such device"));
  EXPECT_THAT(send.output, Not(HasSubstr("cannot transmit")));
}

// The row of a record by its tab-separated fields in `list --tsv`: category, caption and the
// page requested before it.
int RowOf(const std::string& tsv, const std::string& category, const std::string& caption,
          const std::string& before) {
  std::istringstream lines(tsv);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');)
      fields.push_back(field);
    if (fields.size() >= 9 && fields[1] == category && fields[3] == caption && fields[8] == before)
      return std::stoi(fields[0]);
  }
  return -1;
}

// Learned from one recording, a later recording of the same button runs the row's command on
// the recorder; another button runs nothing; listen ends with the recording.
TEST_F(CliCaptureTest, LearnedFromOneRecordingListenOnAnotherRunsTheCommand) {
  const std::string config =
      Write("recorder.txt", "tuner Alpha\nchannel A1\ntuner Beta\nchannel B1\n");
  testing::RecorderSimProcess recorder({"--config", config, "--viewed", "none"});
  ASSERT_EQ(Cli({"set", "ControlAddress", recorder.BaseUrl()}).exitCode, 0);
  ASSERT_EQ(Cli({"scan"}).exitCode, 0);
  // The scan leaves the last tuner, Beta, current: its channel runs under the tuner-share rule.
  const int row = RowOf(Cli({"list", "--tsv"}).output, "3", "B1", "cnt?d=2");
  ASSERT_GE(row, 0);

  const std::string learnFrom = Write("b1.mode2", corpus::WriteMode2Text(NecPress(kButtonA, 21)));
  const testing::ProgramOutcome learned =
      Cli({"learn", std::to_string(row), "--capture", learnFrom});
  ASSERT_EQ(learned.exitCode, 0) << learned.output;
  EXPECT_THAT(learned.output, HasSubstr("(B1) learned 1 signal"));

  std::vector<PulseSample> later = NecPress(kButtonB, 22);
  const std::vector<PulseSample> a = NecPress(kButtonA, 23);
  later.insert(later.end(), a.begin(), a.end());
  const std::string listenOn = Write("later.irctl", corpus::WriteIrCtlText(later));
  recorder.ClearLog();
  const testing::ProgramOutcome listened = Cli({"listen", "--device", listenOn});
  EXPECT_EQ(listened.exitCode, 0) << listened.output;
  // Button B first: learned by no row, it runs nothing; then A runs the channel command once.
  EXPECT_THAT(listened.output, HasSubstr("Popup: B1"));
  std::vector<std::string> pages;
  for (const std::string& entry : recorder.Log()) {
    const auto at = entry.find("/nobody/") + 8;
    pages.push_back(entry.substr(at, entry.find(' ', at) - at));
  }
  EXPECT_THAT(pages,
              ::testing::ElementsAre("cnt?", "cnt?d=2", "cnt?z=" + std::to_string(TextHash("B1"))));

  const testing::ProgramOutcome found =
      Cli({"find", "--device", Write("a2.mode2", corpus::WriteMode2Text(NecPress(kButtonA, 24)))});
  EXPECT_EQ(found.exitCode, 0) << found.output;
  EXPECT_THAT(found.output, HasSubstr(std::to_string(row) + "\tB1"));
  const testing::ProgramOutcome none =
      Cli({"find", "--device", Write("b.mode2", corpus::WriteMode2Text(NecPress(kButtonB, 25)))});
  EXPECT_EQ(none.exitCode, 1) << none.output;
}

// The device simulator as a kernel IR receiver: its presses come as samples through a FIFO,
// and a button learned from it is found again.
TEST_F(CliCaptureTest, TheSimulatorsSampleFifoWorksAsAKernelReceiver) {
  const std::string fifo = Path("ir");
  testing::IrDeviceSimProcess sim({"--quiet", "--samples", fifo});
  ASSERT_EQ(sim.Command("press power").rfind("ok", 0), 0U);
  const testing::ProgramOutcome learned = Cli({"learn", "0", "--device", fifo, "--timeout", "30"});
  ASSERT_EQ(learned.exitCode, 0) << learned.output;
  ASSERT_EQ(sim.Command("press power").rfind("ok", 0), 0U);
  const testing::ProgramOutcome found = Cli({"find", "--device", fifo, "--timeout", "30"});
  EXPECT_EQ(found.exitCode, 0) << found.output;
  EXPECT_THAT(found.output, HasSubstr("0\tPower"));
}

}  // namespace
}  // namespace velmora
