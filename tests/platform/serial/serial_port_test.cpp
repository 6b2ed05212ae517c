// The termios serial port against a raw pseudo-terminal pair: the test holds the other side.
#include "platform/serial/serial_port_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A bound far above any normal run and far below the time-outs the aborted calls were given.
constexpr auto kPromptly = 8s;

// The device's side of a pseudo-terminal.
class PtyPeer {
 public:
  // O_NOCTTY keeps the pseudo-terminal from becoming the test program's controlling terminal. The
  // terminal side cannot be opened until grantpt and unlockpt have run. On Linux the termios calls
  // on the master act on the terminal side's settings, so raw mode is in place before the port
  // opens the path.
  PtyPeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    grantpt(master_);
    unlockpt(master_);
    char name[128] = {};
    ptsname_r(master_, name, sizeof name);
    path_ = name;
    termios settings{};
    tcgetattr(master_, &settings);
    cfmakeraw(&settings);
    tcsetattr(master_, TCSANOW, &settings);
  }
  ~PtyPeer() { Close(); }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  const std::string& Path() const { return path_; }
  int Fd() const { return master_; }
  // The assertion returns only from Send, so after a short write the calling test is marked as
  // failed but carries on.
  void Send(std::string_view bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the port wrote, up to `count` bytes within a generous wait.
  std::string Receive(std::size_t count) const {
    // Polls in slices of 50 ms so that the 5 s limit is checked again even when nothing comes.
    // Each read asks for no more than is still missing, so the result never exceeds `count`; at
    // the limit it is returned as short as it is.
    std::string got;
    const auto end = SteadyClock::now() + 5s;
    while (got.size() < count && SteadyClock::now() < end) {
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, 50) > 0 && (fd.revents & POLLIN) != 0) {
        char buffer[256];
        const ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - got.size()));
        if (n > 0)
          got.append(buffer, static_cast<std::size_t>(n));
      }
    }
    return got;
  }
  // Closing the master hangs up the terminal side, which is how a test makes the device vanish.
  // Setting -1 lets the destructor call this again without closing a descriptor number that may
  // since belong to something else.
  void Close() {
    if (master_ >= 0)
      close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

// The zero multipliers keep the limit from growing with the number of bytes: 300 means 300 ms for
// the whole transfer, whether 1 byte or 5 are asked for. Writes get the same limit as reads.
SerialTimeouts ReadTimeout(int milliseconds) {
  SerialTimeouts timeouts;
  timeouts.ReadTotalConstant = milliseconds;
  timeouts.ReadTotalMultiplier = 0;
  timeouts.WriteTotalConstant = milliseconds;
  timeouts.WriteTotalMultiplier = 0;
  return timeouts;
}

std::string AsText(const std::uint8_t* bytes, int count) {
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
}

class PosixSerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port.SetDevice(peer.Path());
    port.Open();
  }
  // Gives bytes written by the peer time to reach the terminal side's input queue.
  static void Settle() { std::this_thread::sleep_for(200ms); }

  // Members are destroyed in reverse order, so the port goes first, while the peer still holds the
  // master side open.
  PtyPeer peer;
  PosixSerialPort port;
};

TEST_F(PosixSerialPortTest, OpensRaw115200EightNoneOneWithoutFlowControl) {
  termios settings{};
  // Reading the settings through the master shows what Open set on the terminal side, without
  // opening that side a second time.
  ASSERT_EQ(tcgetattr(peer.Fd(), &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B115200));
  EXPECT_EQ(cfgetispeed(&settings), static_cast<speed_t>(B115200));
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0U);
  EXPECT_NE(settings.c_cflag & CLOCAL, 0U);
  EXPECT_NE(settings.c_cflag & CREAD, 0U);
  EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP), 0U);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0U);
  EXPECT_EQ(settings.c_oflag & OPOST, 0U);
  EXPECT_TRUE(port.IsOpen());
  // A pseudo-terminal has no error counters: no line errors, not a failure.
  EXPECT_EQ(port.ReadAndClearLineErrors(), 0U);
}

TEST_F(PosixSerialPortTest, BeforeTimeOutsAreSetAReadReturnsAtOnceWithWhatHasCome) {
  // SetUp opens the port without setting time-outs, so these reads run with the defaults: 0 bytes
  // when nothing has come, and 2 of the 10 asked for once "ab" is queued.
  std::uint8_t buffer[10] = {};
  EXPECT_EQ(port.Read(buffer, 10), 0);
  peer.Send("ab");
  Settle();
  ASSERT_EQ(port.Read(buffer, 10), 2);
  EXPECT_EQ(AsText(buffer, 2), "ab");
}

TEST_F(PosixSerialPortTest, ReadWaitsForLaterBytesWithinItsTotalTimeOut) {
  // The three bytes come in two parts, at about 100 ms and 200 ms, so the read has to go on
  // collecting after its first success. Ending below kPromptly, against a limit of 20 s, shows
  // that it returns when the buffer is full and does not sit out the time-out.
  port.SetTimeouts(ReadTimeout(20000));
  std::jthread device([this] {
    std::this_thread::sleep_for(100ms);
    peer.Send("xy");
    std::this_thread::sleep_for(100ms);
    peer.Send("z");
  });
  std::uint8_t buffer[3] = {};
  const auto start = SteadyClock::now();
  const int got = port.Read(buffer, 3);
  device.join();
  ASSERT_EQ(got, 3);
  EXPECT_EQ(AsText(buffer, 3), "xyz");
  EXPECT_LT(SteadyClock::now() - start, kPromptly);
}

TEST_F(PosixSerialPortTest, ReadThatTimesOutKeepsThePartialBytes) {
  // Two of five bytes come, so the read can end only by its 300 ms limit. It then reports 2
  // instead of raising an error or dropping them. The check at 250 ms leaves some slack for timer
  // rounding.
  port.SetTimeouts(ReadTimeout(300));
  peer.Send("ab");
  std::uint8_t buffer[5] = {};
  const auto start = SteadyClock::now();
  ASSERT_EQ(port.Read(buffer, 5), 2);
  EXPECT_EQ(AsText(buffer, 2), "ab");
  // It waited for the rest until its time-out.
  EXPECT_GE(SteadyClock::now() - start, 250ms);
}

TEST_F(PosixSerialPortTest, WriteSendsEveryByte) {
  port.SetTimeouts(ReadTimeout(1000));
  // The zero in the middle would cut the text short if it were handled as a C string anywhere on
  // the way; the initializer list keeps all three characters.
  const std::string text{'r', '\0', 'i'};
  EXPECT_EQ(port.Write(reinterpret_cast<const std::uint8_t*>(text.data()), 3), 3);
  EXPECT_EQ(peer.Receive(3), text);
}

TEST_F(PosixSerialPortTest, TimeOutsSurviveClosingAndReopening) {
  port.SetTimeouts(ReadTimeout(1234));
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  port.Open();
  EXPECT_EQ(port.Timeouts().ReadTotalConstant, 1234);
  EXPECT_EQ(port.Timeouts().WriteTotalConstant, 1234);
}

// Something ends a read blocked under a 60 s time-out: it raises SerialError, promptly.
void ExpectBlockedReadEndsWithError(PosixSerialPort& port, const std::function<void()>& interrupt) {
  // The caller passes the action that should end the read. The 200 ms pause lets the reader block
  // first, and `done` still being false shows that it has not returned by itself. `done` is atomic
  // because it is read while the thread runs; `error` is a plain variable and may be looked at
  // only after the join. The bound of 8 s is far below the 60 s time-out, so a read that merely
  // timed out cannot pass.
  port.SetTimeouts(ReadTimeout(60000));
  std::optional<std::string> error;
  std::atomic<bool> done{false};
  const auto start = SteadyClock::now();
  std::jthread reader([&] {
    std::uint8_t byte = 0;
    try {
      port.Read(&byte, 1);
    } catch (const SerialError& e) {
      error = e.what();
    }
    done = true;
  });
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(done);
  interrupt();
  reader.join();
  ASSERT_TRUE(error.has_value());
  EXPECT_LT(SteadyClock::now() - start, kPromptly);
}

TEST_F(PosixSerialPortTest, AbortAllFromAnotherThreadEndsABlockedRead) {
  ExpectBlockedReadEndsWithError(port, [this] { port.AbortAll(); });
  EXPECT_TRUE(port.IsOpen());
  port.SetTimeouts(ReadTimeout(2000));
  // Sent before the refused calls. The read after ResumeTransfers still finds the 'O', so a
  // refused read takes nothing from the queue.
  peer.Send("O");
  std::uint8_t byte = 0;
  // A read that only begins after the abort is refused too, so that an abort landing just
  // before a read cannot be missed; once transfers resume, the port is usable again.
  EXPECT_THROW(port.Read(&byte, 1), SerialError);
  EXPECT_THROW(port.Write(&byte, 1), SerialError);
  port.ResumeTransfers();
  EXPECT_EQ(port.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'O');
}

TEST_F(PosixSerialPortTest, DiscardInputDropsWhatCameUnread) {
  port.SetTimeouts(ReadTimeout(1000));
  peer.Send(std::string(1000, '\x5A'));
  // All 1000 bytes have to be queued before the discard; any that arrived after it would be read
  // in place of the 'O'.
  Settle();
  port.DiscardInput();
  peer.Send("O");
  std::uint8_t byte = 0;
  ASSERT_EQ(port.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'O');
}

TEST_F(PosixSerialPortTest, CloseFromAnotherThreadEndsABlockedRead) {
  ExpectBlockedReadEndsWithError(port, [this] { port.Close(); });
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(PosixSerialPortTest, VanishedDeviceRaisesSerialError) {
  port.SetTimeouts(ReadTimeout(5000));
  // The hang-up must surface as an error naming the device. A return value of 0 would look just
  // like a time-out, so a read that returns at all is a failure here.
  peer.Close();
  std::uint8_t byte = 'i';
  try {
    port.Read(&byte, 1);
    FAIL() << "a read from a vanished device returned";
  } catch (const SerialError& e) {
    EXPECT_NE(std::string(e.what()).find(peer.Path()), std::string::npos) << e.what();
  }
  EXPECT_THROW(port.Write(&byte, 1), SerialError);
  port.Close();
}

TEST_F(PosixSerialPortTest, SecondOpenOfTheSamePortFailsUntilTheFirstCloses) {
  // The fixture's port already holds the device. The failed attempt must leave `second` closed but
  // usable: the same object opens without a new SetDevice once the first port has closed.
  PosixSerialPort second;
  second.SetDevice(peer.Path());
  try {
    second.Open();
    FAIL() << "a second open succeeded";
  } catch (const SerialPortBusyError& e) {
    EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(second.IsOpen());
  port.Close();
  EXPECT_NO_THROW(second.Open());
}

TEST(PosixSerialPortOpenTest, MissingDeviceNamesThePathAndTheSystemError) {
  PosixSerialPort port;
  port.SetDevice("/dev/velmora-no-such-port");
  try {
    port.Open();
    FAIL() << "opened a missing device";
  } catch (const SerialError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("/dev/velmora-no-such-port"), std::string::npos) << text;
    EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
  }
  EXPECT_FALSE(port.IsOpen());
}

// A terminal as a user has it: echo, line editing, Ctrl-C, 9600 baud.
termios CookedSettings(int fd) {
  // Starts from the terminal's present settings and adds to them, because PtyPeer has already made
  // the terminal raw. Nothing is applied here; the caller passes the result to tcsetattr.
  termios settings{};
  tcgetattr(fd, &settings);
  settings.c_lflag |= ECHO | ICANON | ISIG;
  settings.c_iflag |= ICRNL | IXON;
  settings.c_oflag |= OPOST;
  cfsetispeed(&settings, B9600);
  cfsetospeed(&settings, B9600);
  return settings;
}

// Compares the four flag words and the output speed field by field. The control characters are not
// part of the comparison.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b);
}

TEST(PosixSerialPortOpenTest, ClosingPutsBackTheSettingsThePortHad) {
  // The cooked settings differ from what Open sets in echo, line editing and speed (9600 against
  // 115200), so a port that closed without restoring them would fail the comparison.
  PtyPeer peer;
  const termios cooked = CookedSettings(peer.Fd());
  ASSERT_EQ(tcsetattr(peer.Fd(), TCSANOW, &cooked), 0);
  PosixSerialPort port;
  port.SetDevice(peer.Path());
  port.Open();
  port.Close();
  termios after{};
  ASSERT_EQ(tcgetattr(peer.Fd(), &after), 0);
  EXPECT_TRUE(SameSettings(after, cooked));
}

// A session's terminal (here a child's, as a shell holds the user's) is refused before
// anything is written to it or set on it.
TEST(PosixSerialPortOpenTest, ATerminalThatASessionUsesIsRefusedUntouched) {
  PtyPeer peer;
  const termios cooked = CookedSettings(peer.Fd());
  ASSERT_EQ(tcsetattr(peer.Fd(), TCSANOW, &cooked), 0);
  // The pipe makes the parent wait until the child has tried to open the terminal; without it the
  // port could be opened before the session holds the device.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first terminal a session leader opens becomes its controlling terminal.
    setsid();
    const int fd = open(peer.Path().c_str(), O_RDWR);
    [[maybe_unused]] const ssize_t put = write(ready[1], fd >= 0 ? "y" : "n", 1);
    // The child has to stay alive, since its session holds the terminal only as long as it runs.
    // The parent ends it with SIGKILL.
    pause();
    // _exit leaves without running the exit handlers and stream flushing the child inherited from
    // the test program.
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies early gives end of file
  // here, and the read below returns 0 instead of blocking for good.
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  ASSERT_EQ(answer, 'y');

  PosixSerialPort port;
  port.SetDevice(peer.Path());
  try {
    port.Open();
    // ADD_FAILURE lets the test go on to the kill and waitpid below; FAIL would return at this
    // point and leave the child running.
    ADD_FAILURE() << "opened a session's terminal";
  } catch (const SerialError& e) {
    EXPECT_NE(std::string(e.what()).find("a terminal in use"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(port.IsOpen());
  termios after{};
  ASSERT_EQ(tcgetattr(peer.Fd(), &after), 0);
  EXPECT_TRUE(SameSettings(after, cooked));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST(PosixSerialPortOpenTest, NoDeviceNamedIsAnError) {
  PosixSerialPort port;
  EXPECT_THROW(port.Open(), SerialError);
}

TEST(PosixSerialPortOpenTest, OpenDiscardsWhatCameWhileClosed) {
  PtyPeer peer;
  PosixSerialPort port;
  port.SetDevice(peer.Path());
  port.Open();
  port.Close();
  // The master stays open while the port is closed, so these five bytes wait in the terminal's
  // input queue. No time-outs are set, so the last read returns at once, and its 0 means that the
  // second Open emptied the queue.
  peer.Send("stale");
  std::this_thread::sleep_for(200ms);
  port.Open();
  std::uint8_t buffer[8] = {};
  EXPECT_EQ(port.Read(buffer, 8), 0);
}

TEST_F(PosixSerialPortTest, OpenOnAnOpenPortDoesNothing) {
  peer.Send("q");
  Settle();
  // A real reopening would discard the queued 'q', as the test above shows; that it can still be
  // read proves that this call left the port alone.
  port.Open();
  std::uint8_t byte = 0;
  EXPECT_EQ(port.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'q');
}

TEST_F(PosixSerialPortTest, NamingAnotherDeviceClosesThePort) {
  PtyPeer other;
  // Naming the other device only closes the port; it has to be opened again before the new path is
  // in use.
  port.SetDevice(other.Path());
  EXPECT_FALSE(port.IsOpen());
  port.Open();
  EXPECT_EQ(port.Device(), other.Path());
}

TEST_F(PosixSerialPortTest, AsynchronousReadIsServedBeforeALaterRead) {
  port.SetTimeouts(ReadTimeout(2000));
  auto operation = port.CreateAsync();
  std::uint8_t marker = 0;
  // Reads are served in the order they were started. Of "EO" the pending operation gets the 'E',
  // although Read is called and returns before WaitAsync collects the result. `marker` has to
  // outlive the operation that fills it.
  port.StartAsyncRead(*operation, &marker, 1);
  peer.Send("EO");
  std::uint8_t reply = 0;
  ASSERT_EQ(port.Read(&reply, 1), 1);
  EXPECT_EQ(reply, 'O');
  EXPECT_EQ(port.WaitAsync(*operation), 1);
  EXPECT_EQ(marker, 'E');
}

TEST_F(PosixSerialPortTest, AsynchronousReadEndsByItsTimeOut) {
  port.SetTimeouts(ReadTimeout(200));
  auto operation = port.CreateAsync();
  std::uint8_t marker = 0;
  port.StartAsyncRead(*operation, &marker, 1);
  // Running out of time gives 0 bytes and no exception, as with a plain read.
  EXPECT_EQ(port.WaitAsync(*operation), 0);
}

TEST_F(PosixSerialPortTest, ReleasedAsynchronousReadLeavesTheBytesToLaterReads) {
  port.SetTimeouts(ReadTimeout(2000));
  std::uint8_t marker = 0;
  {
    // The operation is destroyed at the end of this block without being waited for. It must then
    // give up its place in the queue: the 'Z' goes to the next Read, and `marker` keeps its 0.
    auto operation = port.CreateAsync();
    port.StartAsyncRead(*operation, &marker, 1);
  }
  peer.Send("Z");
  std::uint8_t byte = 0;
  ASSERT_EQ(port.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'Z');
  EXPECT_EQ(marker, 0);
}

TEST_F(PosixSerialPortTest, AbortAllFailsAPendingAsynchronousRead) {
  port.SetTimeouts(ReadTimeout(60000));
  auto operation = port.CreateAsync();
  std::uint8_t marker = 0;
  port.StartAsyncRead(*operation, &marker, 1);
  port.AbortAll();
  // The abort reaches the operation at once, but its error is raised only when the result is
  // collected.
  EXPECT_THROW(port.WaitAsync(*operation), SerialError);
}

TEST_F(PosixSerialPortTest, WaitAbortRequestEndsAWaitAtOnce) {
  port.SetTimeouts(ReadTimeout(60000));
  auto operation = port.CreateAsync();
  std::uint8_t marker = 0;
  port.StartAsyncRead(*operation, &marker, 1);
  std::atomic<bool> done{false};
  std::optional<std::string> error;
  const auto start = SteadyClock::now();
  std::jthread waiter([&] {
    try {
      port.WaitAsync(*operation);
    } catch (const SerialError& e) {
      error = e.what();
    }
    done = true;
  });
  // Every wait clears the request when it begins: ask until the waiter has noticed.
  while (!done && SteadyClock::now() - start < 20s) {
    std::this_thread::sleep_for(150ms);
    // A request made before the waiter has entered WaitAsync is lost, so it is repeated every 150
    // ms. The 20 s limit on the loop keeps it from asking for ever if no request takes effect.
    port.RequestWaitAbort();
  }
  waiter.join();
  EXPECT_TRUE(error.has_value());
  EXPECT_LT(SteadyClock::now() - start, kPromptly);
}

TEST_F(PosixSerialPortTest, EveryWaitClearsAnEarlierAbortRequest) {
  port.SetTimeouts(ReadTimeout(300));
  // No wait is running yet, so this request must not carry over: the read runs its full 300 ms and
  // returns 0 instead of throwing.
  port.RequestWaitAbort();
  std::uint8_t byte = 0;
  EXPECT_EQ(port.Read(&byte, 1), 0);
}

}  // namespace
}  // namespace velmora
