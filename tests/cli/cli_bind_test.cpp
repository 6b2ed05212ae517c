// velmora-remote-cli bind: a remote's file bound to a table that a scan of velmora-recorder-sim
// built, the signals stored as the core imports them, rows with a signal kept without --force,
// and nothing stored when the file or the call is wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "command_table/settings.h"
#include "command_table/settings_file.h"
#include "common/core_texts.h"
#include "platform/files/settings_store.h"
#include "remote_files/remote_file.h"
#include "support/recorder_sim_process.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

using testing::RunProcess;

// An IR signals file of a small remote: NEC codes by address and command.
std::string IrFile(const std::vector<std::pair<std::string, int>>& buttons, int address = 0x04) {
  // A plain text in the form that ReadRemoteFile also takes, so one string serves both as bind's
  // input and as the source of the expected blocks.
  std::string text = "Filetype: IR signals file\nVersion: 1\n";
  char hex[8];
  for (const auto& [name, command] : buttons) {
    text += "# \nname: " + name + "\ntype: parsed\nprotocol: NEC\n";
    // The buffer is used twice for each button. With the default address, Mute (0x09) becomes
    // "address: 04 00 00 00" and "command: 09 00 00 00": the value goes in the first of four
    // bytes, so it must stay within 0xFF.
    std::snprintf(hex, sizeof hex, "%02X", address);
    text += std::string("address: ") + hex + " 00 00 00\n";
    std::snprintf(hex, sizeof hex, "%02X", command);
    text += std::string("command: ") + hex + " 00 00 00\n";
  }
  return text;
}

// Six buttons, of which five match a row of the scanned table. Netflix matches none, so the tests
// below expect "6 buttons" but "5 proposals".
const std::vector<std::pair<std::string, int>> kRemote = {{"Power", 0x08},   {"Vol_up", 0x02},
                                                          {"Ch_next", 0x00}, {"Mute", 0x09},
                                                          {"1", 0x11},       {"Netflix", 0x40}};

// Binary, so that captions in code page 932 and line ends come back byte for byte and whole files
// can be compared. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, so the text is flushed and the file
// closed before the next statement starts a program on it.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The block the core makes of the file's button: what bind must store.
RemoteDataBlock ImportedBlockOf(const std::string& fileText, const std::string& button) {
  // The checks here are EXPECT, since ASSERT cannot be used in a function that returns a value.
  // After a failure an empty signal or block stands in, so the test goes on and reports its own
  // comparison too.
  const RemoteFileRead read = ReadRemoteFile(fileText);
  EXPECT_TRUE(read.Ok()) << (read.Ok() ? "" : read.Error->Text());
  const ImportedButton* found = read.Remote.Find(button);
  EXPECT_NE(found, nullptr) << button;
  const ImportedSignal signal = found ? ImportedBlock(*found) : ImportedSignal{};
  EXPECT_TRUE(signal.Block) << signal.Reason;
  return signal.Block.value_or(RemoteDataBlock{});
}

// The scan runs once and its settings file is kept as bytes in scanned_. Each test gets its own
// folder with a fresh copy of that file and the default remote, so what one test stores never
// reaches another. Tests run the real program through Bind and then read the settings file again
// through SavedRows, so they check what was saved and not only what was printed.
class CliBind : public ::testing::Test {
 protected:
  // One scan of the demonstration recorder for the whole suite; each test starts from it.
  static void SetUpTestSuite() {
    scanFolder_ = new testing::TempFolder("velmora-cli-bind-scan");
    const std::string path = scanFolder_->PathOf("velmora-remote.ini");
    // A local, so the simulator is there only for the scan; the tests work from the saved result.
    testing::RecorderSimProcess sim({});
    Settings settings;
    settings.App.ControlAddress = sim.BaseUrl();
    CommandTable empty;
    // The scan gets no address on its command line: it finds the simulator through ControlAddress
    // in this file, which starts with an empty table.
    WriteFileAtomically(path, SaveSettings(settings, empty));
    const auto scan = RunProcess({VELMORA_REMOTE_CLI, "--settings", path, "scan"});
    // A fatal failure leaves this function at once, and scanned_ then stays empty.
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    *scanned_ = ReadFile(path);
  }
  static void TearDownTestSuite() {
    delete scanFolder_;
    scanFolder_ = nullptr;
  }

  CliBind() {
    // The members are initialised before this body runs, so both paths already point into this
    // test's folder.
    WriteFile(settingsPath_, *scanned_);
    WriteFile(remotePath_, IrFile(kRemote));
  }

  testing::ProcessResult Bind(std::vector<std::string> args) {
    // The fixed part goes in front, so a test passes only what follows the word bind: the file and
    // its options.
    args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", settingsPath_, "bind"});
    return RunProcess(args);
  }

  // Loads the file anew at each call, so rows taken before a bind don't show what that bind
  // stored.
  std::vector<TVelmoraCommands> SavedRows() {
    Settings settings;
    CommandTable table;
    LoadSettings(ReadFile(settingsPath_), settings, table);
    return table.CopyAll();
  }

  // The row of the scan with this caption (the first tuner's, for a tuner's button).
  std::size_t RowOf(std::string_view caption) {
    // Captions are compared as the table's own bytes, and the first match wins, which is why a
    // caption shared by several tuners gives the first tuner's row.
    const std::vector<TVelmoraCommands> rows = SavedRows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (rows[row].Caption == caption)
        return row;
    }
    // Records the failure without ending the test; the 0 is only there to return something.
    ADD_FAILURE() << "no row " << caption;
    return 0;
  }

  static testing::TempFolder* scanFolder_;
  static std::unique_ptr<std::string> scanned_;
  // Must stay declared before the two paths: members are initialised in the order of declaration,
  // and both paths are made from this folder.
  testing::TempFolder folder_{"velmora-cli-bind"};
  std::string settingsPath_ = folder_.PathOf("velmora-remote.ini");
  std::string remotePath_ = folder_.PathOf("remote.ir");
};

testing::TempFolder* CliBind::scanFolder_ = nullptr;
// Made before any test runs, so SetUpTestSuite can assign through the pointer.
std::unique_ptr<std::string> CliBind::scanned_ = std::make_unique<std::string>();

TEST_F(CliBind, ShowsTheProposalsAndStoresNothingWithoutYes) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{remotePath_}, {remotePath_, "--dry-run"}}) {
    const auto result = Bind(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    EXPECT_NE(out.find("IR signals file, 6 buttons"), std::string::npos) << out;
    // The digit is looked for inside its Japanese brackets, as a bare 1 could be found in other
    // text of the output.
    for (const char* button : {"Power", "Vol_up", "Ch_next", "Mute", "「1」"})
      EXPECT_NE(out.find(button), std::string::npos) << button << "\n" << out;
    EXPECT_EQ(out.find("Netflix"), std::string::npos) << out;
    EXPECT_NE(out.find("5 proposals; nothing was stored"), std::string::npos) << out;
    // The whole file is compared, so a rewrite that changed anything else would fail as well.
    EXPECT_EQ(ReadFile(settingsPath_), *scanned_);
  }
}

// The reasons are the core's words, in the language chosen for them (the tests' locale is
// Japanese); the table's own words stay English.
TEST_F(CliBind, TheReasonsSpeakTheChosenLanguage) {
  struct Case {
    const char* Language;
    std::vector<std::string> Reasons;
  };
  const Case kCases[] = {
      {"en",
       {"\"Power\" means power: 電源", "\"Vol_up\" means volume up: ボリューム↑",
        "\"Ch_next\" means channel up: チャンネル↑(Current)",
        "\"1\" means digit 1: the tuner whose name carries 1"}},
      {"ja",
       {"「Power」は電源: 電源", "「Vol_up」は音量アップ: ボリューム↑",
        "「Ch_next」はチャンネルアップ: チャンネル↑(Current)",
        "「1」は数字 1: 名前に 1 を含むチューナ"}},
  };
  for (const Case& c : kCases) {
    // Not through Bind, which would put --language after the command; here it stands before it.
    const auto result = RunProcess({VELMORA_REMOTE_CLI, "--language", c.Language, "--settings",
                                    settingsPath_, "bind", remotePath_});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const std::string& reason : c.Reasons)
      EXPECT_NE(result.out.find(reason), std::string::npos) << reason << "\n" << result.out;
    EXPECT_NE(result.out.find("Row  Caption"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("5 proposals; nothing was stored"), std::string::npos);
  }
}

TEST_F(CliBind, YesStoresEachSignalAsTheFileImportsItAndSavesOnce) {
  const auto result = Bind({remotePath_, "--yes"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("5 proposals; 5 signals stored"), std::string::npos) << result.out;
  const std::string file = IrFile(kRemote);
  const std::vector<TVelmoraCommands> rows = SavedRows();
  // Caption of the row, then the button it must learn. The tuner's caption is split before its
  // final 1 because a hexadecimal escape takes every hexadecimal digit that follows: unsplit, \x57
  // and 1 would be read as \x571.
  const std::pair<std::string_view, const char*> kExpected[] = {
      {kTextPower, "Power"},
      {kTextVolumeUp, "Vol_up"},
      {kTextChannelUpCurrent, "Ch_next"},
      {kTextMute, "Mute"},
      {"\x92\x6e\x83\x66\x83\x57"
       "1",
       "1"},  // the tuner 地デジ1
  };
  // Counting the learned rows over the whole table shows that no row beyond the five expected ones
  // was given a signal.
  std::size_t learned = 0;
  for (const TVelmoraCommands& row : rows)
    learned += row.HasLearnedSignal() ? 1 : 0;
  EXPECT_EQ(learned, std::size(kExpected));
  for (const auto& [caption, button] : kExpected) {
    EXPECT_EQ(rows[RowOf(caption)].RemoteData, ImportedBlockOf(file, button))
        << button << " in " << caption;
  }
}

TEST_F(CliBind, ARowWithASignalIsReplacedOnlyWithForce) {
  ASSERT_EQ(Bind({remotePath_, "--yes"}).exitCode, 0);
  // Another remote of the same names, other codes.
  const std::string other = IrFile({{"POWER", 0x12}, {"Vol_dn", 0x03}}, 0x20);
  WriteFile(remotePath_, other);
  // The index is used again after later binds, so the test relies on bind leaving the rows in
  // their order.
  const std::size_t power = RowOf(kTextPower);
  const RemoteDataBlock first = SavedRows()[power].RemoteData;

  const auto kept = Bind({remotePath_, "--yes"});
  EXPECT_EQ(kept.exitCode, 0) << kept.err;
  EXPECT_NE(kept.out.find("learned already: kept (--force replaces it)"), std::string::npos)
      << kept.out;
  EXPECT_NE(kept.out.find("2 proposals, 1 row keeps its signal; 1 signal stored"),
            std::string::npos)
      << kept.out;
  EXPECT_EQ(SavedRows()[power].RemoteData, first);
  EXPECT_EQ(SavedRows()[RowOf(kTextVolumeDown)].RemoteData, ImportedBlockOf(other, "Vol_dn"));

  // By now both rows hold a signal, and the power row's must change from the first remote's to
  // this one's.
  const auto forced = Bind({remotePath_, "--yes", "--force"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_NE(forced.out.find("learned already: replaced"), std::string::npos) << forced.out;
  EXPECT_EQ(SavedRows()[power].RemoteData, ImportedBlockOf(other, "POWER"));
}

// Two remotes in one lircd.conf: the first one's power button, named with its remote as learn
// --import takes it.
TEST_F(CliBind, InAFileOfSeveralRemotesAButtonIsNamedWithItsRemote) {
  const auto remote = [](const std::string& name, const std::string& code) {
    // The two remotes differ only in name and code, so the stored block tells which remote's
    // button was taken.
    return "begin remote\n  name  " + name +
           "\n  bits  16\n  flags SPACE_ENC|CONST_LENGTH\n  header 9000 4500\n"
           "  one    560 1690\n  zero   560  560\n  ptrail 560\n  pre_data_bits 16\n"
           "  pre_data 0x20DF\n  gap 108000\n  begin codes\n    KEY_POWER " +
           code + "\n  end codes\nend remote\n";
  };
  const std::string file = remote("tv", "0x10EF") + remote("dvd", "0x40BF");
  WriteFile(remotePath_, file);
  const auto result = Bind({remotePath_, "--yes"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find(" tv/KEY_POWER "), std::string::npos) << result.out;
  EXPECT_EQ(SavedRows()[RowOf(kTextPower)].RemoteData, ImportedBlockOf(file, "tv/KEY_POWER"));
}

TEST_F(CliBind, AWrongFileOrCallStoresNothing) {
  // Six good buttons come before the broken one, which has neither address nor command. The file
  // is refused as a whole: none of the six may be stored.
  const std::string malformed = IrFile(kRemote) + "name: Broken\ntype: parsed\nprotocol: NEC\n";
  WriteFile(folder_.PathOf("malformed.ir"), malformed);
  WriteFile(folder_.PathOf("notes.txt"), "these are no remote's buttons\n");
  struct Case {
    std::vector<std::string> Args;
    const char* Message;
  };
  const Case kCases[] = {
      {{folder_.PathOf("malformed.ir"), "--yes"}, "malformed.ir: line "},
      {{folder_.PathOf("notes.txt"), "--yes"}, "notes.txt: "},
      {{folder_.PathOf("missing.ir"), "--yes"}, "missing.ir: no such file"},
      {{folder_.Path().string(), "--yes"}, "not a regular file"},
      {{remotePath_, "--yes", "--dry-run"}, "--dry-run or --yes, not both"},
      {{"--yes"}, "bind needs one FILE"},
  };
  // The settings file isn't written anew between the cases, since each must leave it exactly as
  // the scan did.
  for (const Case& c : kCases) {
    const auto result = Bind(c.Args);
    // A refused file or call ends with 2; the tests below expect 1 where the file was read but a
    // button gave no signal or no row matched.
    EXPECT_EQ(result.exitCode, 2) << c.Args.front() << "\n" << result.out;
    EXPECT_NE(result.err.find(c.Message), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(settingsPath_), *scanned_) << c.Args.front();
  }
}

TEST_F(CliBind, AButtonThatGivesNoSignalIsNamedAndTheOthersStored) {
  // A burst too short to be a button's, beside a good one.
  const std::string file = IrFile({{"Mute", 0x09}}) +
                           "# \nname: Power\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\n"
                           "data: 9000\n";
  WriteFile(remotePath_, file);
  const auto result = Bind({remotePath_, "--yes"});
  // Exit code 1 although Mute was stored: one button without a signal is enough, and it doesn't
  // hold back the others.
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.out.find("no signal: "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("2 proposals, 1 button gives no signal; 1 signal stored"),
            std::string::npos)
      << result.out;
  const std::vector<TVelmoraCommands> rows = SavedRows();
  EXPECT_FALSE(rows[RowOf(kTextPower)].HasLearnedSignal());
  EXPECT_EQ(rows[RowOf(kTextMute)].RemoteData, ImportedBlockOf(file, "Mute"));
}

TEST_F(CliBind, NoProposalIsExitOneAndNamesAnEmptyTable) {
  // The table is full here, and the only button is the one that matches no row.
  WriteFile(remotePath_, IrFile({{"Netflix", 0x40}}));
  const auto none = Bind({remotePath_, "--yes"});
  EXPECT_EQ(none.exitCode, 1) << none.err;
  EXPECT_NE(none.out.find("No button's name means what a row of the table does\n"),
            std::string::npos)
      << none.out;

  // The reverse case: the remote that gave five proposals before, now on a table without rows, so
  // the message must name the table and not the buttons.
  Settings settings;
  CommandTable empty;
  WriteFileAtomically(settingsPath_, SaveSettings(settings, empty));
  WriteFile(remotePath_, IrFile(kRemote));
  const auto unscanned = Bind({remotePath_, "--yes"});
  EXPECT_EQ(unscanned.exitCode, 1) << unscanned.err;
  EXPECT_NE(unscanned.out.find("the table is empty: scan the recorder first"), std::string::npos)
      << unscanned.out;
}

}  // namespace
}  // namespace velmora
