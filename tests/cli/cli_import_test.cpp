// velmora-remote-cli import and learn --import: a remote's file listed, one of its buttons
// stored into a row as a press of it would be (the recording of a real-looking press learns the
// same), and every refusal leaving the settings file as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "infrared/test_remotes.h"
#include "ir_corpus/capture_writer.h"
#include "ir_corpus/receiver_model.h"
#include "matching/md5.h"
#include "remote_files/remote_file.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

// Binary mode keeps the \r\n line ends as they are on disk, so two reads compare byte for byte. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kKeymap =
    "# a set-top box\n"
    "[[protocols]]\nname = 'box'\nprotocol = 'nec'\nvariant = 'necx'\n"
    "[protocols.scancodes]\n0x61d601 = 'KEY_POWER'\n0x61d602 = 'KEY_MUTE'\n"
    "[[protocols]]\nname = 'tv'\nprotocol = 'samsung36'\n"
    "[protocols.scancodes]\n0x400e00ff = 'KEY_STOP'\n";

class CliImportTest : public ::testing::Test {
 protected:
  // The three rows are numbered from 0 and none has a RemoteData entry, so finding that key later
  // proves that a signal was stored.
  CliImportTest()
      : settings_(Write("velmora-remote.ini",
                        "[power]\r\nCategory=1\r\nCaption=Power\r\nCommand=cnt?bt=1\r\n"
                        "[mute]\r\nCategory=1\r\nCaption=Mute\r\nCommand=cnt?bt=3\r\n"
                        "[input]\r\nCategory=1\r\nCaption=Input\r\nCommand=cnt?bt=9\r\n")),
        keymap_(Write("box.toml", kKeymap)),
        lircd_(Write("lircd.conf", testing::kTestRemotes)) {}

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder_.PathOf(name);
    // The stream is a temporary, closed and flushed at the end of this statement, so the text is
    // on disk before the path is handed to a child process.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  testing::ProcessResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", settings_});
    return testing::RunProcess(args);
  }

  // The hash the row gets from the button, as the core imports it.
  static std::string HashOf(const std::string& text, const std::string& button) {
    // The button must be in the text and must give a block, since both results are dereferenced
    // directly: KEY_MUTE qualifies, KEY_STOP does not.
    const RemoteFileRead read = ReadRemoteFile(text);
    const ImportedSignal signal = ImportedBlock(*read.Remote.Find(button));
    return MD5Digest(signal.Block->data(), signal.Block->size());
  }

  // This has to stay the first member: the initialisers of the paths below call Write, which asks
  // the folder for its path.
  testing::TempFolder folder_{"velmora-import"};
  std::string settings_;
  std::string keymap_;
  std::string lircd_;
};

TEST_F(CliImportTest, ListsEveryButtonWithWhetherItGivesABlock) {
  const testing::ProcessResult summary = Cli({"import", keymap_});
  EXPECT_EQ(summary.exitCode, 0) << summary.err;
  // Of the three buttons the two necx ones count as giving a block. A button without one does not
  // make the listing fail, so the exit code is still 0.
  EXPECT_EQ(summary.out, keymap_ + ": kernel keymap, remotes box, tv: 3 buttons, 2 give a block\n");

  const testing::ProcessResult listed = Cli({"import", keymap_, "--list"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  // Header and first row are searched as one string, which pins the column widths too: a column is
  // as wide as its longest entry plus two spaces. KEY_POWER has 9 characters, so the Button column
  // takes 11, and a longer name in the keymap would change this text.
  EXPECT_NE(listed.out.find("Line  Remote  Button     Protocol   Code                 Block\n"
                            "7     box     KEY_POWER  necx       scancode 0x61d601    yes\n"),
            std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("13    tv      KEY_STOP   samsung36  scancode 0x400e00ff  no: "
                            "protocol \"samsung36\" is not one this program can play\n"),
            std::string::npos)
      << listed.out;
}

TEST_F(CliImportTest, LearnsAButtonAsItsRealPressIsLearned) {
  // The name is given in lower case on purpose: it has to find KEY_MUTE, as the hash compared
  // below shows.
  const testing::ProcessResult learned =
      Cli({"learn", "1", "--import", keymap_, "--button", "key_mute"});
  ASSERT_EQ(learned.exitCode, 0) << learned.err;
  const std::string hash = HashOf(kKeymap, "KEY_MUTE");
  EXPECT_EQ(learned.out, "Row 1 (Mute) learned 1 signal: " + hash + "\n");
  EXPECT_NE(ReadFile(settings_).find("RemoteData="), std::string::npos);

  // The button pressed at a receiver, recorded, and learned from the recording: the same.
  const LircRemote& nec = testing::TestRemote("nec");
  // This one hash is the yardstick for both ways of learning: the import into row 0 and the
  // recorded press into row 2 must each print it.
  const std::string lircdHash = HashOf(testing::kTestRemotes, "nec/B");
  corpus::PressGenerator presses(corpus::ReceiverModel{}, 4);
  // Codes[1] must be the button called B in the nec remote, the one imported as "nec/B"; with
  // another index the two hashes would differ.
  const std::string recording =
      Write("press.txt", corpus::WriteMode2Text(presses.Press(nec, nec.Codes[1].Code, 1)));
  const testing::ProcessResult fromImport =
      Cli({"learn", "0", "--import", lircd_, "--button", "nec/B"});
  ASSERT_EQ(fromImport.exitCode, 0) << fromImport.err;
  EXPECT_EQ(fromImport.out, "Row 0 (Power) learned 1 signal: " + lircdHash + "\n");
  // Row 2 is learned after row 0 already holds the same signal, which is what gives the learning
  // check something to report.
  const testing::ProcessResult fromPress = Cli({"learn", "2", "--capture", recording});
  ASSERT_EQ(fromPress.exitCode, 0) << fromPress.err;
  EXPECT_EQ(fromPress.out, "Row 2 (Input) learned 1 signal: " + lircdHash + "\n");
  // The learning check ran: the second row of one button is named as shadowed.
  EXPECT_NE(fromPress.err.find("Power"), std::string::npos) << fromPress.err;
}

struct Refusal {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits.
  const char* Name;
  std::vector<std::string> Args;  // @FILE and @OTHER stand for the keymap and a broken file
  // The whole message without the program's prefix and the closing newline, which the test adds.
  // It may hold the same placeholders as Args.
  const char* Error;
};

class CliImportRefusal : public CliImportTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CliImportRefusal, ExitsWithTwoAndStoresNothing) {
  const std::string broken = Write("broken.toml",
                                   "[[protocols]]\nprotocol = 'nec'\n"
                                   "[protocols.scancodes]\n0x1g = 'KEY_POWER'\n");
  // Works on a copy, because the parameter is constant and the real paths are known only once the
  // fixture has made its folder.
  std::vector<std::string> args = GetParam().Args;
  std::string expected = GetParam().Error;
  for (std::string& arg : args) {
    // A placeholder must be a whole argument; one inside a longer argument would be passed on as
    // it is.
    if (arg == "@FILE")
      arg = keymap_;
    else if (arg == "@OTHER")
      arg = broken;
  }
  // In the message a placeholder may stand inside the text, so it is searched for, and only its
  // first occurrence is replaced. Messages without one, such as that for NoRow, pass through
  // unchanged.
  for (const auto& [word, path] : {std::pair{"@FILE", keymap_}, std::pair{"@OTHER", broken}}) {
    const std::size_t at = expected.find(word);
    if (at != std::string::npos)
      expected.replace(at, std::string(word).size(), path);
  }
  const std::string before = ReadFile(settings_);
  const testing::ProcessResult result = Cli(args);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  // Compared as a whole, so an additional warning or log line on the error stream fails the case
  // as well.
  EXPECT_EQ(result.err, "velmora-remote-cli: " + expected + "\n");
  EXPECT_EQ(ReadFile(settings_), before);
}

// Each case has one thing wrong, so that its message cannot come from another check. NoRow, for
// example, names a good file and button but row 7 of a table whose last row is 2. NoBlock differs
// from NoSuchButton in that KEY_STOP is found but cannot be played.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliImportRefusal,
    ::testing::Values(
        Refusal{"BrokenFile",
                {"import", "@OTHER"},
                "@OTHER: line 4: the scancode \"0x1g\" is no number"},
        Refusal{"Missing", {"import", "nowhere.toml"}, "nowhere.toml: no such file"},
        Refusal{"LearnBrokenFile",
                {"learn", "0", "--import", "@OTHER", "--button", "KEY_POWER"},
                "@OTHER: line 4: the scancode \"0x1g\" is no number"},
        Refusal{"NoSuchButton",
                {"learn", "0", "--import", "@FILE", "--button", "KEY_RECORD"},
                "@FILE: no button \"KEY_RECORD\" (it has KEY_POWER, KEY_MUTE, KEY_STOP)"},
        Refusal{"NoBlock",
                {"learn", "0", "--import", "@FILE", "--button", "KEY_STOP"},
                "@FILE: line 13: KEY_STOP gives no block: protocol \"samsung36\" is not one this "
                "program can play; nothing was changed"},
        Refusal{"NoRow",
                {"learn", "7", "--import", "@FILE", "--button", "KEY_POWER"},
                "no row 7 (the table has 3 rows)"},
        Refusal{"NoButtonOption",
                {"learn", "0", "--import", "@FILE"},
                "learn --import FILE needs --button NAME"},
        Refusal{"ButtonAlone",
                {"learn", "0", "--button", "KEY_POWER"},
                "--button NAME goes with --import FILE"},
        Refusal{"WithCount",
                {"learn", "0", "--import", "@FILE", "--button", "KEY_POWER", "--count", "2"},
                "learn --import takes no --count"}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return param.param.Name; });

}  // namespace
}  // namespace velmora
