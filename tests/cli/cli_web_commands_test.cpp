// velmora-remote-cli test-connection and fetch against velmora-recorder-sim.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "command_table/command_table.h"
#include "command_table/settings.h"
#include "command_table/settings_file.h"
#include "platform/files/settings_store.h"
#include "support/loopback.h"
#include "support/recorder_sim_process.h"
#include "support/run_process.h"
#include "support/scoped_env.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::RecorderSimProcess;
using testing::RunProcess;

// Runs test-connection and fetch as child processes against a simulated recorder or a plain server
// with one scripted answer, both on this machine. The server has to start first, because its
// address goes into the settings file that WriteSettings makes and Cli then hands to the program.
// The tests compare exit code, standard output and error text, and one also reads the recorder's
// request log.
constexpr const char* kPassword = "cli test secret";

class CliWebCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time from sharing a file.
    settingsPath_ =
        (fs::temp_directory_path() / ("velmora-cli-web-" + std::to_string(getpid()) + ".ini"))
            .string();
  }
  void TearDown() override { fs::remove(settingsPath_); }

  // Saves through SaveSettings, so the password gets the form the program itself would give it.
  // Call it before Cli; the command table stays empty, as these commands need no rows.
  void WriteSettings(const std::string& address, const std::string& password) {
    Settings settings;
    settings.App.ControlAddress = address;
    settings.App.AccessID = "velmora";
    settings.App.AccessPassword = password;
    CommandTable table;
    WriteFileAtomically(settingsPath_, SaveSettings(settings, table));
  }

  testing::ProcessResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", settingsPath_});
    return RunProcess(args);
  }

  std::string settingsPath_;
};

TEST_F(CliWebCommands, TestConnectionReportsReachableWithTheRightPassword) {
  RecorderSimProcess sim({"--auth", "digest"}, kPassword);
  WriteSettings(sim.BaseUrl(), kPassword);
  const auto result = Cli({"test-connection"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "接続が確認できました。\n");
  const auto log = sim.Log();
  // Digest authentication needs a challenge from the server before it can be answered, hence two
  // requests, of which the second carries the accepted answer.
  ASSERT_EQ(log.size(), 2U);
  EXPECT_EQ(log[1], "GET /nobody/cnt?test=0 auth=Digest:ok cookie=yes status=200");
}

// The core's message in the user's language: the switch first, then the locale.
TEST_F(CliWebCommands, TestConnectionSpeaksTheUsersLanguage) {
  RecorderSimProcess sim({"--auth", "digest"}, kPassword);
  WriteSettings(sim.BaseUrl(), kPassword);
  // LC_ALL and LC_MESSAGES outrank LANG, and LANGUAGE can override the message language, so all
  // three must be out of the way for LANG to decide.
  testing::ScopedEnv noLanguageList("LANGUAGE", nullptr);
  testing::ScopedEnv noLcAll("LC_ALL", nullptr);
  testing::ScopedEnv noLcMessages("LC_MESSAGES", nullptr);
  struct Case {
    const char* lang;
    std::vector<std::string> args;
    const char* out;
  };
  // The last two cases set the switch against the locale, once for each spelling of the option, so
  // they pass only if the switch wins.
  for (const Case& c :
       {Case{"en_US.UTF-8", {"test-connection"}, "The connection works.\n"},
        Case{"C.UTF-8", {"test-connection"}, "The connection works.\n"},
        Case{"ja_JP.UTF-8", {"test-connection"}, "接続が確認できました。\n"},
        Case{"ja_JP.UTF-8", {"--language", "en", "test-connection"}, "The connection works.\n"},
        Case{"en_US.UTF-8", {"--language=ja", "test-connection"}, "接続が確認できました。\n"}}) {
    // Lives for one turn of the loop, so each case starts from the same environment.
    testing::ScopedEnv lang("LANG", c.lang);
    const auto result = Cli(c.args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.out) << c.lang << " " << c.args.front();
  }
  EXPECT_EQ(Cli({"--language", "fr", "test-connection"}).exitCode, 2);
}

TEST_F(CliWebCommands, TestConnectionFailsWithAWrongPasswordWithoutShowingIt) {
  RecorderSimProcess sim({"--auth", "basic"}, kPassword);
  WriteSettings(sim.BaseUrl(), "a wrong password");
  const auto result = Cli({"test-connection"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "接続に失敗しました。\n");
  EXPECT_NE(result.err.find("status 401"), std::string::npos) << result.err;
  // Both streams are searched together, since the password must appear in neither.
  EXPECT_EQ((result.out + result.err).find("wrong password"), std::string::npos);
}

TEST_F(CliWebCommands, TestConnectionFailsWhenNothingListensAndSaysWhy) {
  // Nothing listens on this port, so the connection is refused. The address ends in a slash
  // because the program appends the page name to it directly, as the expected message shows.
  const std::string address =
      "http://127.0.0.1:" + std::to_string(testing::FreeLoopbackPort()) + "/nobody/";
  WriteSettings(address, "");
  const auto result = Cli({"test-connection"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "接続に失敗しました。\n");
  EXPECT_NE(result.err.find("no answer from " + address + "cnt?test=0: Couldn't connect to server"),
            std::string::npos)
      << result.err;
}

// Why no page came, for each way an answer can fail to come.
struct NoAnswerCase {
  const char* name;
  std::vector<std::string> recorder;  // velmora-recorder-sim's options, or
  std::string rawAnswer;              // one scripted raw answer of a plain server
  // Must follow the address directly in the message. The first two texts are libcurl's own error
  // descriptions; the size limit is worded by the program.
  const char* reason;
};

class CliFetchNoAnswer : public CliWebCommands,
                         public ::testing::WithParamInterface<NoAnswerCase> {};

TEST_P(CliFetchNoAnswer, NamesTheReason) {
  // Only one of the two is started. Both are declared out here so that the chosen one outlives the
  // if block and is still answering when fetch runs.
  std::optional<RecorderSimProcess> sim;
  std::optional<testing::RawCaptureServer> server;
  std::string address;
  if (!GetParam().recorder.empty()) {
    sim.emplace(GetParam().recorder);
    address = sim->BaseUrl();
  } else {
    server.emplace(std::vector<std::string>{GetParam().rawAnswer});
    address = "http://127.0.0.1:" + std::to_string(server->Port()) + "/nobody/";
  }
  WriteSettings(address, "");
  const auto result = Cli({"fetch", "cnt?d=0"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("fetch: no answer from " + address + "cnt?d=0: " + GetParam().reason),
            std::string::npos)
      << result.err;
}

// A case fills either recorder or rawAnswer; the test looks at recorder first. The oversized body
// is 16777300 bytes, 84 more than the limit of 16777216, and is sent in full, so it fails for its
// size and not for being cut short.
const NoAnswerCase kNoAnswerCases[] = {
    {"DroppedMidAnswer", {"--drop", "cnt?d=0"}, "", "Transferred a partial file"},
    {"BadGzip",
     {},
     "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 12\r\n\r\nnot gzip at all",
     "Unrecognized or bad HTTP Content or Transfer-Encoding"},
    {"TooLarge",
     {},
     "HTTP/1.1 200 OK\r\nContent-Length: 16777300\r\n\r\n" + std::string(16777300, 'x'),
     "the answer is larger than 16777216 bytes"},
};

// The case names become part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Answers, CliFetchNoAnswer, ::testing::ValuesIn(kNoAnswerCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(CliWebCommands, FetchPrintsThePageInUtf8) {
  RecorderSimProcess sim({"--auth", "basic"}, kPassword);
  WriteSettings(sim.BaseUrl(), kPassword);
  const auto result = Cli({"fetch", "cnt?d=0"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("<a href=\"cnt?d=3\">BS・CS</a>"), std::string::npos) << result.out;
  const auto missing = Cli({"fetch", "cnt?d=42"});
  EXPECT_EQ(missing.exitCode, 1);
  // The error page is not printed as if it were the wanted one: standard output stays empty and
  // the status goes to the error stream.
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("status 404"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace velmora
