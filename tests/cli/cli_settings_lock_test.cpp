// Two programs on one settings file: while listen runs, commands that would save the file are
// refused and change nothing, commands that only read it work, and a second listen does not
// start; once listen has saved and ended, the file is free again.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/run_process.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::RunProcess;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliSettingsLockTest : public ::testing::Test {
 protected:
  CliSettingsLockTest() {
    std::string pattern = (fs::temp_directory_path() / "velmora-lock-cli-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    settings_ = (folder_ / "velmora-remote.ini").string();
    std::ofstream(settings_, std::ios::binary)
        << "[@AppData]\r\nCOMPort=2\r\n[power]\r\nCategory=1\r\nCaption=Power\r\n";
    // A receiver that never sends: a FIFO whose writer stays and is silent.
    fifo_ = (folder_ / "ir").string();
    mkfifo(fifo_.c_str(), 0600);
    writer_ = open(fifo_.c_str(), O_RDWR | O_CLOEXEC);
  }
  ~CliSettingsLockTest() override {
    close(writer_);
    fs::remove_all(folder_);
  }

  std::vector<std::string> Cli(std::vector<std::string> args) const {
    args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", settings_});
    return args;
  }

  // listen on a silent receiver: it waits, holding the file.
  std::vector<std::string> Listen() const { return Cli({"listen", "--device", fifo_}); }

  fs::path folder_;
  std::string settings_;
  std::string fifo_;
  int writer_ = -1;
};

TEST_F(CliSettingsLockTest, WhileListenRunsOnlyReadersWork) {
  ChildProcess listen(Listen(), true);
  ASSERT_TRUE(listen.ReadLine(20000)) << "listen did not start";
  const std::string before = ReadFile(settings_);
  const std::string inUse =
      "velmora-remote-cli: the settings file is in use by velmora-remote-cli, "
      "process " +
      std::to_string(listen.Pid()) + "; stop it first\n";

  const std::vector<std::vector<std::string>> savers = {
      {"set", "COMPort", "3"},
      {"learn", "0", "--timeout", "1"},
      {"scan"},
      {"listen", "--device", fifo_},
  };
  for (const auto& args : savers) {
    const auto result = RunProcess(Cli(args));
    EXPECT_EQ(result.exitCode, 2) << args[0];
    EXPECT_EQ(result.err, inUse) << args[0];
    EXPECT_EQ(result.out, "") << args[0];
  }
  EXPECT_EQ(ReadFile(settings_), before);

  const auto get = RunProcess(Cli({"get", "COMPort"}));
  EXPECT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(get.out, "2\n");
  const auto show = RunProcess(Cli({"show", "0"}));
  EXPECT_EQ(show.exitCode, 0) << show.err;

  const int status = listen.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto set = RunProcess(Cli({"set", "COMPort", "3"}));
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(RunProcess(Cli({"get", "COMPort"})).out, "3\n");
  EXPECT_EQ(RunProcess(Cli({"show", "0"})).out, show.out) << "listen's save kept the table";
}

// A holder that is killed, not stopped, leaves nothing that keeps the next program out.
TEST_F(CliSettingsLockTest, AKilledListenLeavesTheFileFree) {
  {
    ChildProcess listen(Listen(), true);
    ASSERT_TRUE(listen.ReadLine(20000)) << "listen did not start";
    kill(listen.Pid(), SIGKILL);
  }
  const auto set = RunProcess(Cli({"set", "COMPort", "4"}));
  EXPECT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(RunProcess(Cli({"get", "COMPort"})).out, "4\n");
}

}  // namespace
}  // namespace velmora
