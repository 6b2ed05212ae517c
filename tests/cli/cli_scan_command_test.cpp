// velmora-remote-cli scan against velmora-recorder-sim.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "command_table/settings.h"
#include "command_table/settings_file.h"
#include "platform/files/settings_store.h"
#include "support/loopback.h"
#include "support/recorder_sim_process.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

using testing::RecorderSimProcess;
using testing::RunProcess;
using testing::TempFolder;

class CliScanCommand : public ::testing::Test {
 protected:
  // Writes a table with one record whose memo, "a memo", marks it: the tests look for the memo to
  // see whether this record outlived the scan. ResetCommands is the stored setting that asks for a
  // reset without the --reset option.
  void WriteSettings(const std::string& address, bool resetCommands = false) {
    Settings settings;
    settings.App.ControlAddress = address;
    settings.App.ResetCommands = resetCommands;
    CommandTable table;
    auto record = std::make_shared<TVelmoraCommands>();
    record->Caption = "kept";
    record->Memo = "a memo";
    table.Append(record);
    WriteFileAtomically(settingsPath_, SaveSettings(settings, table));
  }

  // The table the settings file holds now.
  std::vector<CommandPtr> SavedTable() {
    Settings settings;
    CommandTable table;
    // A missing file is loaded as empty text instead of throwing on the empty optional.
    LoadSettings(ReadSettingsFile(settingsPath_).value_or(""), settings, table);
    return table.Snapshot();
  }

  // The scan subcommand is already included, so Cli({}) is a plain scan without options.
  testing::ProcessResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", settingsPath_, "scan"});
    return RunProcess(args);
  }

  // The folder takes the lock file beside the settings file too.
  TempFolder folder_{"velmora-cli-scan"};
  // Initialised from folder_, so it must stay declared after it.
  std::string settingsPath_ = folder_.PathOf("velmora-remote.ini");
};

TEST_F(CliScanCommand, ScansPrintsTheSummaryAndSaves) {
  RecorderSimProcess sim({"--tuners", "2", "--channels", "3"});
  WriteSettings(sim.BaseUrl());
  const auto result = Cli({});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Six channels are two tuners times three. The 57 new records are the test record, 2 tuners, 9
  // for each tuner (3 channels and 6 buttons and steps) and 36 fixed commands: 1 + 2 + 18 + 36.
  // With the record already there the table has 58.
  EXPECT_EQ(result.out, "Scanned " + sim.BaseUrl() +
                            "\n"
                            "  tuners:          2\n"
                            "  channels:        6\n"
                            "  records added:   57\n"
                            "  records merged:  0\n"
                            "  commands now:    58\n");
  const auto saved = SavedTable();
  ASSERT_EQ(saved.size(), 58u);
  EXPECT_EQ(saved[0]->Memo, "a memo");
  // New records go behind the existing one: index 0 is the kept record, 1 the test record and 2
  // the first tuner.
  EXPECT_EQ(saved[2]->Command, "cnt?d=1");

  // A second scan must recognise its own 57 records and merge them; were they appended again, the
  // table would grow to 115.
  const auto again = Cli({});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("  records added:   0\n  records merged:  57\n"), std::string::npos)
      << again.out;
  EXPECT_EQ(SavedTable().size(), 58u);
}

TEST_F(CliScanCommand, ResetWithYesClearsTheTableFirst) {
  RecorderSimProcess sim({"--tuners", "1", "--channels", "1"});
  WriteSettings(sim.BaseUrl());
  const auto result = Cli({"--reset", "--yes"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const auto saved = SavedTable();
  // The test record, one tuner, its one channel with 6 buttons and steps, and the 36 fixed
  // commands make 45. The old record would be a 46th.
  ASSERT_EQ(saved.size(), 1u + 1u + 7u + 36u);
  // Only the record written beforehand had a memo, so empty memos throughout show that it is gone.
  for (const CommandPtr& record : saved)
    EXPECT_EQ(record->Memo, "");
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  // Goes into the settings file as ResetCommands, so that a reset can be asked for with no option
  // on the command line.
  bool resetSetting;
  const char* reason;  // named in the message
};

class CliScanRefusal : public CliScanCommand, public ::testing::WithParamInterface<RefusalCase> {};

// The recorder is up and would answer, so the refusal can only come from the missing --yes. The
// setting has to be refused just as the option is.
TEST_P(CliScanRefusal, RefusesAResetWithoutYesAndFetchesNothing) {
  RecorderSimProcess sim({"--tuners", "1", "--channels", "1"});
  WriteSettings(sim.BaseUrl(), GetParam().resetSetting);
  const std::string before = ReadSettingsFile(settingsPath_).value_or("");
  const auto result = Cli(GetParam().args);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find(GetParam().reason), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("--yes"), std::string::npos) << result.err;
  // An empty request log shows that the refusal came before the first page was fetched.
  EXPECT_TRUE(sim.Log().empty());
  EXPECT_EQ(ReadSettingsFile(settingsPath_).value_or(""), before);
}

// The three cases are the option alone, the setting alone and both together; with both, the
// message must still name the option.
const RefusalCase kRefusals[] = {
    {"ResetOption", {"--reset"}, false, "--reset"},
    {"ResetSetting", {}, true, "ResetCommands"},
    {"ResetSettingWithResetOption", {"--reset"}, true, "--reset"},
};

INSTANTIATE_TEST_SUITE_P(Resets, CliScanRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct MalformedCase {
  const char* name;
  // Joined with a colon and the page it applies to, giving for instance "gt:cnt?d=2", so only
  // tuner 2's page is spoiled.
  const char* fault;   // --malformed
  const char* detail;  // what follows the message's prefix
};

class CliScanMalformed : public CliScanCommand,
                         public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(CliScanMalformed, StopsTheScanNamesThePageAndSavesWhatCameBefore) {
  RecorderSimProcess sim({"--tuners", "2", "--channels", "3", "--malformed",
                          GetParam().fault + std::string(":cnt?d=2")});
  WriteSettings(sim.BaseUrl());
  const auto result = Cli({});
  // A scan that began and then failed ends with 1, whereas a refused reset ends with 2.
  EXPECT_EQ(result.exitCode, 1);
  // The page name is appended directly because the base URL already ends in a slash.
  EXPECT_NE(result.err.find("scan stopped at " + sim.BaseUrl() +
                            "cnt?d=2: HTMLの解析に失敗しました:" + GetParam().detail),
            std::string::npos)
      << result.err;
  // The kept record, the test record, two tuners, tuner 1 with its three channels, and
  // tuner 2's buttons and channel steps.
  EXPECT_EQ(SavedTable().size(), 1u + 1u + 2u + 9u + 6u);
}

// The second detail includes the newline and so pins the end of the message; the first pins only
// how it goes on.
const MalformedCase kMalformedCases[] = {
    {"GreaterThanInText", "gt", "> "},
    {"EndInsideATag", "cut", " (the page ends inside a tag)\n"},
};

INSTANTIATE_TEST_SUITE_P(Pages, CliScanMalformed, ::testing::ValuesIn(kMalformedCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A recorder that does not serve the tuner list: nothing listens, it refuses the password, or
// it fails. Without a reset the scan still registers the fixed commands and saves them; with
// one, the table is not cleared and the file not touched. Either way the exit code is 1 and
// the reason is named.
struct UnservedCase {
  const char* name;
  std::vector<std::string> recorder;  // velmora-recorder-sim's options; empty: nothing listens
  const char* reason;                 // after the tuner list's URL
  bool reset;
};

class CliScanUnserved : public CliScanCommand,
                        public ::testing::WithParamInterface<UnservedCase> {};

TEST_P(CliScanUnserved, ChangesNothingOnAResetAndSaysWhy) {
  // Stays empty for the unreachable cases. When used, it lives to the end of the test, so the
  // recorder is still running while the program scans.
  std::optional<RecorderSimProcess> sim;
  // Takes a port that was free when asked for, so that a connection to it is refused at once.
  std::string address =
      "http://127.0.0.1:" + std::to_string(testing::FreeLoopbackPort()) + "/nobody/";
  if (!GetParam().recorder.empty()) {
    // The recorder gets a password that is not written to the settings file, so with --auth basic
    // the program is answered with status 401.
    sim.emplace(GetParam().recorder, "the recorder's password");
    address = sim->BaseUrl();
  }
  WriteSettings(address);
  const std::string before = ReadSettingsFile(settingsPath_).value_or("");
  // --yes is passed along with --reset so that the run gets past the confirmation and fails at the
  // tuner list instead.
  const auto result = Cli(GetParam().reset ? std::vector<std::string>{"--reset", "--yes"}
                                           : std::vector<std::string>{});
  EXPECT_EQ(result.exitCode, 1) << result.err;
  std::string reason = GetParam().reason;
  // Each reason must contain "URL": without it find gives npos and replace throws. "status 500
  // from URLcnt?d=0" becomes the message with the real address in front of the page name.
  reason.replace(reason.find("URL"), 3, address);
  EXPECT_NE(result.err.find("scan: " + reason), std::string::npos) << result.err;
  if (GetParam().reset) {
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("the table was not reset and nothing was changed"),
              std::string::npos);
    // The old table has to survive: clearing it before the tuner list had arrived would leave the
    // user with nothing.
    EXPECT_EQ(ReadSettingsFile(settingsPath_).value_or(""), before);
  } else {
    // The kept record, the test record and the 36 fixed commands make 38; no tuner or channel is
    // among them.
    EXPECT_NE(result.out.find("  commands now:    38\n"), std::string::npos) << result.out;
    const auto saved = SavedTable();
    ASSERT_EQ(saved.size(), 1u + 37u);
    EXPECT_EQ(saved[0]->Memo, "a memo");
  }
}

// "URL" stands for the control address.
const UnservedCase kUnservedCases[] = {
    {"Unreachable", {}, "no answer from URLcnt?d=0: Couldn't connect to server", false},
    {"UnreachableReset", {}, "no answer from URLcnt?d=0: Couldn't connect to server", true},
    {"Refusing", {"--auth", "basic"}, "status 401 from URLcnt?d=0", false},
    {"RefusingReset", {"--auth", "basic"}, "status 401 from URLcnt?d=0", true},
    {"Failing", {"--status", "500:cnt?d=0"}, "status 500 from URLcnt?d=0", false},
    {"FailingReset", {"--status", "500:cnt?d=0"}, "status 500 from URLcnt?d=0", true},
};

INSTANTIATE_TEST_SUITE_P(Recorders, CliScanUnserved, ::testing::ValuesIn(kUnservedCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Unlike a malformed page, a page answered with an error status does not stop the scan: tuner 2
// and the fixed commands still follow. The total is 55, three short of the full 58, for the three
// channels of tuner 1. The exit code is 1 all the same.
TEST_F(CliScanCommand, ATunerPageThatFailsIsNamedAndTheRestRegistered) {
  RecorderSimProcess sim({"--tuners", "2", "--channels", "3", "--status", "500:cnt?d=1"});
  WriteSettings(sim.BaseUrl());
  const auto result = Cli({});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("scan: status 500 from " + sim.BaseUrl() + "cnt?d=1\n"),
            std::string::npos)
      << result.err;
  // Tuner 1 gets its buttons and steps but no channel; tuner 2 everything.
  EXPECT_EQ(SavedTable().size(), 1u + 1u + 2u + 6u + 9u + 36u);
}

}  // namespace
}  // namespace velmora
