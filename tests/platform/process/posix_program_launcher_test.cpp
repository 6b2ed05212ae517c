/*
 * Launches real programs and checks what reaches them, what they inherit and what stays behind in
 * this process. Most tests run a shell script that writes its arguments and process state to a
 * report file. A launched program is not a child that could be waited for, so WaitForReport polls
 * for that file instead. Each test has its own folder, removed at the end.
 */
#include "platform/process/posix_program_launcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The script writes, into the file named by its first argument, one line per further
// argument in brackets, then what it was given besides: standard input, whether descriptor
// 57 is open, its blocked signals and whether it leads its own session.
constexpr char kReportScript[] = R"sh(#!/bin/sh
out=$1
shift
{
  for a in "$@"; do printf '[%s]\n' "$a"; done
  echo "stdin $(readlink /proc/$$/fd/0)"
  if [ -e /proc/$$/fd/57 ]; then echo "fd57 open"; else echo "fd57 closed"; fi
  # Read by the shell itself: a child reading the shell's status may catch it in the middle
  # of a fork, with every signal blocked for a moment.
  while IFS= read -r line; do case $line in SigBlk:*) echo "$line" ;; esac; done < /proc/$$/status
  set -- $(cat /proc/$$/stat)
  if [ "$6" = "$$" ]; then echo "session own"; else echo "session shared"; fi
} > "$out.tmp"
mv "$out.tmp" "$out"
)sh";

class PosixProgramLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-launch-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    script_ = folder_ / "report args.sh";  // a blank in the path, to be quoted
    // The temporary stream ends with this statement, so the text is written out and the file
    // closed before the script is run.
    std::ofstream(script_) << kReportScript;
    fs::permissions(script_, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The report's lines once the file is there, or nothing after a generous wait.
  std::optional<std::vector<std::string>> WaitForReport(const fs::path& file) {
    // 1000 rounds of 10 ms make about ten seconds at most.
    for (int i = 0; i < 1000; ++i) {
      // The report script writes under a .tmp name and renames it when done, so its report is
      // complete once it can be seen.
      if (fs::exists(file)) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
          lines.push_back(line);
        }
        return lines;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  // Keeps the blank in the script's path from splitting it; a path that itself held a single quote
  // would end the quoting early.
  std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

  fs::path folder_;
  fs::path script_;
  PosixProgramLauncher launcher_;
};

TEST_F(PosixProgramLauncherTest, PassesQuotedArgumentsWithoutAShell) {
  const fs::path report = folder_ / "report";
  std::string error;
  // 'it'\''s' is three pieces joined into one argument: a quoted "it", an escaped quote and a
  // quoted "s". The bare * has to arrive as it is, where a shell would expand it to file names.
  ASSERT_TRUE(launcher_.Launch(Quoted(script_) + " " + Quoted(report) +
                                   " plain \"two words\" 'it'\\''s' a\\ b \"\" '$HOME' *",
                               error))
      << error;
  const auto lines = WaitForReport(report);
  ASSERT_TRUE(lines.has_value());
  // The script shifts the report's path away, so the first seven lines are the arguments; its
  // lines on standard input, descriptor, signals and session follow.
  EXPECT_THAT(std::vector<std::string>(lines->begin(), lines->begin() + 7),
              ElementsAre("[plain]", "[two words]", "[it's]", "[a b]", "[]", "[$HOME]", "[*]"));
}

TEST_F(PosixProgramLauncherTest, ConvertsTheCommandLineFromCodePage932BeforeSplitting) {
  const fs::path report = folder_ / "report";
  // "表示" is 95 5C 8E A6: its second byte is a backslash, which must not escape the quote.
  const std::string cp932Hyouji = "\x95\x5C\x8E\xA6";
  const std::string cp932Test = "\x83\x65\x83\x58\x83\x67";  // "テスト"
  std::string error;
  ASSERT_TRUE(launcher_.Launch(
      Quoted(script_) + " " + Quoted(report) + " \"" + cp932Hyouji + "\" " + cp932Test, error))
      << error;
  const auto lines = WaitForReport(report);
  ASSERT_TRUE(lines.has_value());
  // The argument arrives as UTF-8: four bytes went in for these two characters and six come out.
  EXPECT_EQ((*lines)[0], "[表示]");
  EXPECT_EQ((*lines)[1], "[テスト]");
}

TEST_F(PosixProgramLauncherTest, TheProgramGetsNothingButItsArgumentsFromThisProcess) {
  const fs::path report = folder_ / "report";
  // An inheritable descriptor, such as the serial port's, and a blocked signal.
  const int inherited = dup2(open("/dev/null", O_RDONLY), 57);
  ASSERT_EQ(inherited, 57);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigset_t previous;
  // A signal mask survives both fork and exec. Left as it is, SIGTERM (15) would show in the
  // report as bit 14, 0000000000004000.
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  std::string error;
  const bool started = launcher_.Launch(Quoted(script_) + " " + Quoted(report), error);
  // Mask and descriptor are put back ahead of the assertion, which returns at once on failure and
  // would leave SIGTERM blocked for later tests.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(inherited);
  ASSERT_TRUE(started) << error;

  const auto lines = WaitForReport(report);
  ASSERT_TRUE(lines.has_value());
  EXPECT_THAT(*lines, ElementsAre("stdin /dev/null", "fd57 closed", "SigBlk:\t0000000000000000",
                                  "session own"));
}

TEST_F(PosixProgramLauncherTest, FindsTheProgramInPath) {
  const fs::path report = folder_ / "report";
  std::string error;
  // Without a slash in its name, sh has to be looked up in PATH. The script is then its first
  // argument, so $1 in the script is still the report.
  ASSERT_TRUE(launcher_.Launch("sh " + Quoted(script_) + " " + Quoted(report) + " x", error))
      << error;
  const auto lines = WaitForReport(report);
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ((*lines)[0], "[x]");
}

struct FailureCase {
  const char* name;
  std::string commandLine;
  std::string reason;
};

TEST_F(PosixProgramLauncherTest, ALineThatCannotBeStartedGivesTheReason) {
  const fs::path notExecutable = folder_ / "plain file";
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  // With no execute bit at all the start is refused even for root.
  fs::permissions(notExecutable, fs::perms::owner_read | fs::perms::owner_write);
  const FailureCase cases[] = {
      {"NoSuchProgram", "/nonexistent/velmora-program arg", "No such file or directory"},
      {"NotInPath", "velmora-no-such-program-anywhere", "No such file or directory"},
      {"NoPermission", Quoted(notExecutable), "Permission denied"},
      {"OpenQuote", "prog \"a b", "a double quote is not closed"},
      {"Empty", "  ", "the command line is empty"},
  };
  for (const FailureCase& failure : cases) {
    SCOPED_TRACE(failure.name);
    std::string error;
    EXPECT_FALSE(launcher_.Launch(failure.commandLine, error));
    EXPECT_THAT(error, HasSubstr(failure.reason));
  }
}

// The processes whose parent is this test, with their state letter.
std::vector<std::pair<pid_t, char>> ChildrenOfThisProcess() {
  std::vector<std::pair<pid_t, char>> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    // A process may end between the listing and this read; the text is then empty, no parenthesis
    // is found and the entry is skipped.
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may hold blanks or a ")" itself, so the last
    // one ends it. "42 (a) b) S 7" leaves "S 7": state S, parent 7.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == getpid()) {
      children.emplace_back(std::stoi(name), state);
    }
  }
  return children;
}

TEST_F(PosixProgramLauncherTest, LeavesNoChildAndNoZombie) {
  const fs::path report = folder_ / "report";
  std::string error;
  ASSERT_TRUE(launcher_.Launch(Quoted(script_) + " " + Quoted(report), error)) << error;
  // A program that runs on: it must not be this process's child either.
  const fs::path marker = folder_ / "running";
  // The argument after sh -c's command text becomes $0, here the marker's path. exec keeps the
  // process number, so the one written is that of sleep.
  ASSERT_TRUE(launcher_.Launch("sh -c 'echo $$ > \"$0\"; exec sleep 30' " + Quoted(marker), error))
      << error;
  ASSERT_TRUE(WaitForReport(report).has_value());
  const auto running = WaitForReport(marker);
  ASSERT_TRUE(running.has_value() && !running->empty());
  const pid_t sleeper = std::stoi(running->front());

  // A child that had ended without being waited for would still be listed, with state Z.
  EXPECT_TRUE(ChildrenOfThisProcess().empty());
  // Signal 0 only tests that the process exists: sleep is still running, so the empty list is not
  // due to its having ended.
  EXPECT_EQ(kill(sleeper, 0), 0);
  kill(sleeper, SIGTERM);
}

}  // namespace
}  // namespace velmora
