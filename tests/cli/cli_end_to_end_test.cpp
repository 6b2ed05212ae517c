// The command-line program end to end, all real processes: the device simulator on a
// pseudo-terminal, the recorder simulator on 127.0.0.1, velmora-remote-cli scan, learn and
// listen.
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "matching/bit_pattern.h"
#include "support/child_process.h"
#include "support/irdevice_sim_process.h"
#include "support/recorder_sim_process.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

using testing::ChildProcess;
using testing::IrDeviceSimProcess;
using testing::RecorderSimProcess;
using testing::TempFolder;
using Clock = std::chrono::steady_clock;

constexpr int kLineTimeoutMs = 20000;

class CliEndToEndTest : public ::testing::Test {
 protected:
  CliEndToEndTest()
      : settings_(folder_.PathOf("velmora-remote.ini")), recorder_(RecorderArgs(folder_)) {}

  static std::vector<std::string> RecorderArgs(const TempFolder& folder) {
    const std::string config = folder.PathOf("recorder.txt");
    std::ofstream(config) << "tuner Alpha\nchannel A1\nchannel A2\ntuner Beta\nchannel B1\n";
    return {"--config", config, "--viewed", "none"};
  }

  std::vector<std::string> Cli(std::vector<std::string> args) const {
    std::vector<std::string> argv = {VELMORA_REMOTE_CLI, "--settings", settings_};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }

  // Runs the program to its end; its output and exit code.
  std::pair<std::string, int> RunCli(std::vector<std::string> args) const {
    ChildProcess process(Cli(std::move(args)), true);
    std::string output;
    while (auto line = process.ReadLine(kLineTimeoutMs))
      output += *line + "\n";
    const int status = process.Stop();
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  // The row of a record by its tab-separated fields: category, caption, tuner page.
  int RowOf(const std::string& category, const std::string& caption, const std::string& before) {
    std::istringstream lines(RunCli({"list", "--tsv"}).first);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream split(line);
      for (std::string field; std::getline(split, field, '\t');)
        fields.push_back(field);
      if (fields.size() >= 9 && fields[1] == category && fields[3] == caption &&
          fields[8] == before) {
        return std::stoi(fields[0]);
      }
    }
    return -1;
  }

  // Pages requested of the recorder since the log was last cleared.
  std::vector<std::string> Pages() const {
    std::vector<std::string> pages;
    for (const std::string& entry : recorder_.Log()) {
      const auto start = entry.find("/nobody/") + 8;
      pages.push_back(entry.substr(start, entry.find(' ', start) - start));
    }
    return pages;
  }

  // Reads the program's output until a line holding `text`; false when none came.
  static bool ReadUntil(ChildProcess& process, const std::string& text, std::string& seen) {
    while (auto line = process.ReadLine(kLineTimeoutMs)) {
      seen += *line + "\n";
      if (line->find(text) != std::string::npos)
        return true;
    }
    return false;
  }

  TempFolder folder_{"velmora-cli-end-to-end"};
  std::string settings_;
  RecorderSimProcess recorder_;
  IrDeviceSimProcess device_{{"--quiet"}};
};

TEST_F(CliEndToEndTest, LearnThenListenRunsTheLearnedChannelCommand) {
  ASSERT_EQ(RunCli({"set", "ControlAddress", recorder_.BaseUrl()}).second, 0);
  ASSERT_EQ(RunCli({"scan"}).second, 0);
  // The scan leaves the last tuner, Beta, current: its channel runs under the tuner-share rule.
  const int row = RowOf("3", "B1", "cnt?d=2");
  ASSERT_GE(row, 0);

  // Learn the "ch1" button into that channel command.
  {
    ChildProcess learn(
        Cli({"learn", std::to_string(row), "--device", device_.TerminalPath(), "--timeout", "30"}),
        true);
    ASSERT_TRUE(device_.WaitForState("awaiting-button")) << "the program never asked for a signal";
    ASSERT_EQ(device_.Command("press ch1").rfind("ok", 0), 0U);
    std::string seen;
    EXPECT_TRUE(ReadUntil(learn, "learned 1 signal", seen)) << seen;
    const int status = learn.Stop();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  }

  ChildProcess listen(Cli({"listen", "--device", device_.TerminalPath()}), true);
  std::string seen;
  ASSERT_TRUE(ReadUntil(listen, "Open COM", seen)) << seen;
  recorder_.ClearLog();

  // The learned button: the tuner page, then the channel page (after the tuner-share query).
  device_.Command("press ch1");
  ASSERT_TRUE(ReadUntil(listen, "CommandRun Process End", seen)) << seen;
  EXPECT_THAT(seen, ::testing::HasSubstr("Popup: B1"));
  EXPECT_THAT(Pages(),
              ::testing::ElementsAre("cnt?", "cnt?d=2", "cnt?z=" + std::to_string(TextHash("B1"))));
  EXPECT_EQ(recorder_.State().at("tuner.2.channel_name"), "B1");

  // A button nobody learned runs nothing.
  recorder_.ClearLog();
  seen.clear();
  device_.Command("press vol+");
  ASSERT_TRUE(ReadUntil(listen, "CommandRun Process End", seen)) << seen;
  EXPECT_THAT(seen, ::testing::Not(::testing::HasSubstr("match, break.")));
  EXPECT_TRUE(Pages().empty()) << seen;

  // SIGTERM stops it in order and saves the settings file.
  std::filesystem::remove(settings_);
  const int status = listen.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(std::filesystem::exists(settings_));
  EXPECT_EQ(RowOf("3", "B1", "cnt?d=2"), row);
  EXPECT_THAT(RunCli({"show", std::to_string(row)}).first,
              ::testing::Not(::testing::HasSubstr("nothing learned")));
}

}  // namespace
}  // namespace velmora
