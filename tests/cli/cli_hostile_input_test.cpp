// velmora-remote-cli given what is not what it seems: paths that are no recording and no
// device, recordings built to mislead, and a stream of noise. Each is refused at once with a
// clear reason and the settings file untouched, or received in bounded memory and stopped
// promptly.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "infrared/pulse_sample.h"
#include "support/child_process.h"
#include "support/run_process.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

// Far below the 60 s that learn and find would wait for a signal: a refusal is immediate.
constexpr auto kRefusedWithin = 20s;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliHostileInputTest : public ::testing::Test {
 protected:
  CliHostileInputTest() {
    settings_ = Path("velmora-remote.ini");
    std::ofstream(settings_, std::ios::binary)
        << "[@AppData]\r\nResvThrough=100\r\n[power]\r\nCategory=1\r\nCaption=Power\r\n";
  }

  std::string Path(const std::string& name) const { return (folder_.Path() / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::vector<std::string> Cli(std::vector<std::string> args) const {
    args.insert(args.begin(), {VELMORA_REMOTE_CLI, "--settings", settings_});
    return args;
  }
  // Runs to the end, which must come soon and leave the settings file as it was.
  testing::ProgramOutcome Refused(const std::vector<std::string>& args) const {
    const std::string before = ReadFile(settings_);
    const auto start = Clock::now();
    testing::ProgramOutcome outcome = testing::RunProgram(Cli(args));
    EXPECT_LT(Clock::now() - start, kRefusedWithin) << "waited instead of refusing";
    EXPECT_EQ(ReadFile(settings_), before);
    return outcome;
  }

  testing::TempFolder folder_;
  std::string settings_;
};

// What each command says of a path: capture and learn --capture refuse it in the same
// words; listen and find take it for the device it seems to be and tell why it cannot be
// opened. Exit code 2 for all.
struct HostilePath {
  const char* Name;
  const char* AsRecording;  // capture, learn --capture
  const char* AsDevice;     // listen --device, find --device
};

const HostilePath kPaths[] = {
    {"DevZero", "/dev/zero: not a regular file", "Cannot open serial port /dev/zero"},
    {"DevNull", "/dev/null: not a regular file", "Cannot open serial port /dev/null"},
    {"Folder", "folder: not a regular file", "Is a directory"},
    {"Socket", "socket: not a regular file", "Cannot open serial port"},
    {"SilentFifo", "fifo: not a regular file", nullptr},
    {"MissingLircNode", "lirc7: no such file", "lirc7: no such device"},
};

class CliHostilePathTest : public CliHostileInputTest,
                           public ::testing::WithParamInterface<HostilePath> {};

TEST_P(CliHostilePathTest, IsRefusedAtOnceInWordsThatNameIt) {
  const HostilePath& c = GetParam();
  std::string path = c.Name == std::string("DevZero")   ? "/dev/zero"
                     : c.Name == std::string("DevNull") ? "/dev/null"
                                                        : "";
  int socketFd = -1;
  int fifoWriter = -1;
  if (c.Name == std::string("Folder")) {
    path = Path("folder");
    mkdir(path.c_str(), 0700);
  } else if (c.Name == std::string("Socket")) {
    path = Path("socket");
    socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  } else if (c.Name == std::string("SilentFifo")) {
    // Its writer stays and never writes: read as a file, it would never end.
    path = Path("fifo");
    mkfifo(path.c_str(), 0600);
    fifoWriter = open(path.c_str(), O_RDWR | O_CLOEXEC);
  } else if (c.Name == std::string("MissingLircNode")) {
    path = Path("lirc7");
  }

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"capture", path}, {"learn", "0", "--capture", path}}) {
    SCOPED_TRACE(args[0]);
    const testing::ProgramOutcome outcome = Refused(args);
    EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
    EXPECT_THAT(outcome.output, HasSubstr(c.AsRecording));
    EXPECT_THAT(outcome.output, Not(HasSubstr("the port could not be opened")));
  }
  if (c.AsDevice != nullptr) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"listen", "--device", path},
          {"find", "--device", path},
          {"learn", "0", "--device", path}}) {
      SCOPED_TRACE(args[0]);
      const testing::ProgramOutcome outcome = Refused(args);
      EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
      EXPECT_THAT(outcome.output, HasSubstr(c.AsDevice));
    }
  }
  if (socketFd >= 0)
    close(socketFd);
  if (fifoWriter >= 0)
    close(fifoWriter);
}

INSTANTIATE_TEST_SUITE_P(Paths, CliHostilePathTest, ::testing::ValuesIn(kPaths),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST_F(CliHostileInputTest, StandardInputIsNoRecordingToLearnFrom) {
  const testing::ProgramOutcome outcome = Refused({"learn", "0", "--capture", "-"});
  EXPECT_EQ(outcome.exitCode, 2) << outcome.output;
  EXPECT_THAT(outcome.output, HasSubstr("--capture needs a FILE"));
}

// Recordings built to mislead: what they hold reaches the message quoted, short and
// harmless, and a pulse summed past 32 bits is no short press.
TEST_F(CliHostileInputTest, MisleadingRecordingsAreRefusedWithAShortHarmlessMessage) {
  std::string wrapping;
  for (int i = 0; i < 268; ++i)
    wrapping += "pulse 16000000\n";
  wrapping += "space 4500\npulse 560\ntimeout 125000\n";
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Says;
  };
  const Case cases[] = {
      {"HugeToken", "+9000 -" + std::string(4 << 20, '7') + "x\n",
       "'" + std::string(40, '7') + "'... is too large"},
      {"EscapeSequences", "pulse 9000\n\x1B]0;owned\x1B\\\x1B[2J\n",
       "\\x1B]0;owned\\x1B\\\\x1B[2J"},
      {"PulsesPastThirtyTwoBits", wrapping, "no frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = Write(c.Name, c.Bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"capture", file}, {"learn", "0", "--capture", file}}) {
      SCOPED_TRACE(args[0]);
      const testing::ProgramOutcome outcome = Refused(args);
      EXPECT_EQ(outcome.exitCode, 2) << outcome.output.substr(0, 300);
      EXPECT_THAT(outcome.output, HasSubstr(c.Says));
      EXPECT_LT(outcome.output.size(), 1000U);
      EXPECT_EQ(outcome.output.find('\x1B'), std::string::npos);
    }
  }
}

// A recording with CR line ends and an editor's byte-order mark is a recording.
TEST_F(CliHostileInputTest, OldMacLineEndsAndAByteOrderMarkAreRead) {
  const std::string nec =
      "pulse 9000\rspace 4500\r"
      "pulse 560\rspace 560\rpulse 560\rspace 1690\r"
      "pulse 560\rtimeout 125000\r";
  const std::string file = Write("bom.mode2", "\xEF\xBB\xBF" + nec);
  const testing::ProgramOutcome outcome = testing::RunProgram(Cli({"capture", file}));
  EXPECT_THAT(outcome.output, Not(HasSubstr("unknown line")));
}

std::size_t ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stoul(line.substr(6));
  }
  return 0;
}

// A FIFO of noise: presses begun and lost (an overflow in each) as fast as the pipe takes
// them, millions of them, and random words between. Reception keeps its memory and stops at
// once on SIGTERM.
TEST_F(CliHostileInputTest, AStreamOfNoiseKeepsMemoryBoundedAndStopsAtOnce) {
  const std::string fifo = Path("ir");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  testing::ChildProcess listen(Cli({"listen", "--device", fifo}), false);
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);

  std::vector<std::uint32_t> words;
  std::mt19937 random(27);
  for (int i = 0; i < 16384; ++i) {
    words.push_back(kMode2Pulse | 500);
    words.push_back(kMode2Overflow);
    words.push_back(kMode2Timeout | 125000);
    words.push_back(static_cast<std::uint32_t>(random()));
  }
  // The writer never blocks: once listen has gone, nobody empties the pipe.
  fcntl(writer, F_SETFL, O_NONBLOCK);
  std::atomic<bool> pouring{true};
  const auto pour = [&](std::size_t bytes) {
    const auto giveUp = Clock::now() + 60s;
    for (std::size_t put = 0; put < bytes && pouring && Clock::now() < giveUp;) {
      const ssize_t n = write(writer, words.data(), words.size() * 4);
      if (n > 0)
        put += static_cast<std::size_t>(n);
      else
        std::this_thread::sleep_for(1ms);
    }
  };
  pour(4 << 20);
  const std::size_t early = ResidentKilobytes(listen.Pid());
  pour(64 << 20);  // a few million drops
  const std::size_t late = ResidentKilobytes(listen.Pid());
  EXPECT_LT(late, early + 8 * 1024) << early << " kB, then " << late << " kB";

  std::thread more([&] {
    while (pouring)
      pour(1 << 20);
  });
  const auto start = Clock::now();
  const int status = listen.Stop();
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  pouring = false;
  more.join();
  close(writer);
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace velmora
