// The receive loop on the test thread, in virtual time, against a scripted device: port
// management, the through time, learning, matching, find mode, the end-marker wait and
// the faults of the device.
#include "receiver/receive_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/core_texts.h"
#include "matching/bit_pattern.h"
#include "matching/compare.h"
#include "matching/md5.h"
#include "support/case_name.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_command_runner.h"
#include "support/fakes/fake_ir_device.h"
#include "support/fakes/fake_log_clock.h"
#include "support/fakes/fake_serial_port.h"
#include "support/fakes/owner_thread_dispatcher.h"
#include "support/fakes/recording_reception.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

using testing::FakeClock;
using testing::FakeCommandRunner;
using testing::FakeIrDevice;
using testing::FakeLogClock;
using testing::FakeSerialPort;
using testing::OwnerThreadDispatcher;
using testing::Record;
using testing::RecordingReception;
using testing::Signal;

// The same signal with every tenth bit flipped in a stretch after its first level change:
// too different for the bit comparison, close enough for the cosine comparison.
RemoteDataBlock Blurred(RemoteDataBlock block) {
  for (int bit = 100; bit < 200; bit += 10) {
    block[static_cast<std::size_t>(bit / 8)] ^= static_cast<std::uint8_t>(0x80U >> (bit % 8));
  }
  return block;
}

std::string Bits(const RemoteDataBlock& data) {
  return Bitpattern(data.data(), data.size());
}

// The lines the text definitions give for a stored and a received signal.
std::string Percent(const RemoteDataBlock& stored, const RemoteDataBlock& received) {
  double ratio = 0;
  BitCompare(Bits(stored), Bits(received), ratio, ReceiveSettings{}.MatchThreshold,
             ReceiveSettings{}.MatchLength);
  return FormatLogNumber(ratio * 100, ".");
}
std::string Angle(const RemoteDataBlock& stored, const RemoteDataBlock& received) {
  double similarity = 0;
  CosineCompare(Bits(stored), Bits(received), similarity,
                SafeMatchLimit(ReceiveSettings{}.SafeMatchThreshold),
                ReceiveSettings{}.MatchLength);
  return FormatLogNumber(SimilarityAngle(similarity), ".");
}

// Passes everything to the scripted port, but closing fails while FailClose is set: a
// device that vanished under an open port.
class CloseFailingPort final : public ISerialPort {
 public:
  explicit CloseFailingPort(ISerialPort& inner) : inner_(inner) {}
  std::atomic<bool> FailClose{false};

  void SetDevice(const std::string& path) override { inner_.SetDevice(path); }
  const std::string& Device() const override { return inner_.Device(); }
  void Open() override { inner_.Open(); }
  void Close() override {
    inner_.Close();
    if (FailClose)
      throw SerialError("fake: closing failed");
  }
  bool IsOpen() const override { return inner_.IsOpen(); }
  unsigned ReadAndClearLineErrors() override { return inner_.ReadAndClearLineErrors(); }
  void SetTimeouts(const SerialTimeouts& timeouts) override { inner_.SetTimeouts(timeouts); }
  SerialTimeouts Timeouts() const override { return inner_.Timeouts(); }
  int Write(const std::uint8_t* data, int count) override { return inner_.Write(data, count); }
  int Read(std::uint8_t* buffer, int count) override { return inner_.Read(buffer, count); }
  void DiscardInput() override { inner_.DiscardInput(); }
  std::unique_ptr<SerialAsyncOperation> CreateAsync() override { return inner_.CreateAsync(); }
  void StartAsyncRead(SerialAsyncOperation& operation, std::uint8_t* buffer, int count) override {
    inner_.StartAsyncRead(operation, buffer, count);
  }
  int WaitAsync(SerialAsyncOperation& operation) override { return inner_.WaitAsync(operation); }
  void AbortAll() override { inner_.AbortAll(); }
  void ResumeTransfers() override { inner_.ResumeTransfers(); }
  void RequestWaitAbort() override { inner_.RequestWaitAbort(); }

 private:
  ISerialPort& inner_;
};

class ReceiveLoopTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kStart = 100000;

  ReceiveLoopTest() {
    device.Attach(port);
    // The end-marker waiter is a real thread: a pause of the loop lets it finish its part of
    // the exchange before virtual time goes on, so that every run takes the same ticks.
    clock.SetOnSleep([this](int) { Settle(); });
  }

  ~ReceiveLoopTest() override {
    host.OnLog = nullptr;
    // A waiter still running ends before the loop goes.
    while (loop.KThdComp4().Running())
      ui.PumpWhenPosted();
  }

  void Settle() {
    ui.Pump();
    if (!device.EndDelay)
      return;  // without an end marker the waiter waits to be aborted
    while (loop.KThdComp4().Running()) {
      if (!ui.PumpWhenPosted())
        break;
    }
  }

  // Runs the loop until `done()` holds at the start of a cycle, or until a virtual hour has
  // passed (a fault of the test).
  void RunUntil(const std::function<bool()>& done) {
    const std::uint32_t deadline = clock.TickCount() + 3600 * 1000;
    loop.Run([&] {
      ui.Pump();
      if (static_cast<std::int32_t>(clock.TickCount() - deadline) > 0) {
        ADD_FAILURE() << "the loop ran for a virtual hour";
        return true;
      }
      return done();
    });
  }
  void RunUntilLogged(const std::string& message, int count = 1) {
    RunUntil([&] { return host.Count("Log " + message) >= count; });
  }

  // At most `count` messages from the first `from` on.
  std::vector<std::string> MessagesFrom(const std::string& from, std::size_t count) const {
    const std::vector<std::string> all = host.Messages();
    const auto start = std::find(all.begin(), all.end(), from);
    const auto left = static_cast<std::size_t>(all.end() - start);
    return {start, start + static_cast<std::ptrdiff_t>(std::min(count, left))};
  }
  std::vector<std::string> FirstMessages(std::size_t count) const {
    const std::vector<std::string> all = host.Messages();
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size()))};
  }

  FakeClock clock{kStart};
  FakeSerialPort port{clock};
  CloseFailingPort portShell{port};
  FakeIrDevice device;
  DeviceLink link{portShell, clock, [] { return std::string(); }};
  CommandTable table;
  ReceiveState state;
  OwnerThreadDispatcher ui;
  FakeLogClock logClock;
  RecordingReception host{clock, state};
  FakeCommandRunner runner{table, state};
  LogWriter log{host, logClock, ui};
  ReceiveLoop loop{link, clock, table, state, host, host, runner, ui, log};
};

TEST_F(ReceiveLoopTest, OpensThePortReceivesAndRunsTheMatchingCommand) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  device.QueuePress(x, 500);

  RunUntilLogged("Waiting End");

  EXPECT_EQ(host.Messages(),
            (std::vector<std::string>{"Open COM", "Receive Start", "Receive End", "Receive Success",
                                      "CommandRun Process Start",
                                      "BitCompare: Power = 100% match, break.",
                                      "CommandRun Process End", "Waiting Start", "Waiting End"}));
  EXPECT_EQ(host.FullLogLines().front(), "[2024/05/01 12:34:56] Open COM");
  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"Power"});
  // Prepared under the short time-out, then the long one; the dummy send comes first.
  const auto timeouts = port.EventsOf(FakeSerialPort::Call::kSetTimeouts);
  ASSERT_EQ(timeouts.size(), 2U);
  EXPECT_EQ(timeouts[0].count, 1000);
  EXPECT_EQ(timeouts[1].count, 10000);
  EXPECT_EQ(port.Written(), (std::vector<std::uint8_t>{0x00, 'i', 'i', 'r'}));
  EXPECT_EQ(port.UnreadInput(), 0U) << "the end marker was taken off the line";
  const auto has = [&](const std::string& what) { return host.Count(what) > 0; };
  EXPECT_TRUE(has("PortOpened"));
  EXPECT_TRUE(has("MatchingStarted"));
  EXPECT_FALSE(has("SafeMatch"));
}

TEST_F(ReceiveLoopTest, EmptyTableEndsMatchingAtOnce) {
  device.QueuePress(Signal(1));
  RunUntilLogged("CommandRun Process End");
  EXPECT_EQ(MessagesFrom("CommandRun Process Start", 2),
            (std::vector<std::string>{"CommandRun Process Start", "CommandRun Process End"}));
}

TEST_F(ReceiveLoopTest, EmptyTableInFindModeReportsNoHits) {
  state.FindMode = true;
  device.QueuePress(Signal(1));
  RunUntilLogged("CommandRun Process End");
  EXPECT_EQ(host.FindResults(), std::vector<std::string>{std::string(kTextNoHits)});
  EXPECT_FALSE(state.FindMode);
  EXPECT_TRUE(state.FindResultPending) << "until the user dismisses the result";
}

TEST_F(ReceiveLoopTest, OnlyTheFirstOfTwoMatchingRecordsRuns) {
  const RemoteDataBlock x = Signal(1);
  const CommandPtr first = Record("First", x);
  const CommandPtr second = Record("Second", x);
  first->Found = true;
  second->Found = true;
  table.Append(first);
  table.Append(second);
  device.QueuePress(x);

  RunUntilLogged("CommandRun Process End");

  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"First"});
  for (const std::string& message : host.Messages()) {
    EXPECT_EQ(message.find("Second"), std::string::npos) << message;
  }
  EXPECT_FALSE(first->Found) << "a record the pass reached loses its mark";
  EXPECT_TRUE(second->Found) << "a record after the one that ran keeps its mark";
}

TEST_F(ReceiveLoopTest, RecordWithoutLearnedSignalGetsOnlyABitComparisonLine) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Unlearned"));
  table.Append(Record("Power", x));
  device.QueuePress(x);

  RunUntilLogged("CommandRun Process End");

  EXPECT_EQ(MessagesFrom("CommandRun Process Start", 4),
            (std::vector<std::string>{
                "CommandRun Process Start", "BitCompare: Unlearned = 0% dismatch.",
                "BitCompare: Power = 100% match, break.", "CommandRun Process End"}));
}

TEST_F(ReceiveLoopTest, CosineComparisonRunsWhatTheBitComparisonMisses) {
  const RemoteDataBlock stored = Signal(1);
  const RemoteDataBlock received = Blurred(stored);
  const RemoteDataBlock other = Signal(2);
  table.Append(Record("Other", other));
  table.Append(Record("Power", stored));
  device.QueuePress(received);

  RunUntilLogged("CommandRun Process End");

  EXPECT_EQ(MessagesFrom("CommandRun Process Start", 6),
            (std::vector<std::string>{
                "CommandRun Process Start",
                "BitCompare: Other = " + Percent(other, received) + "% dismatch.",
                "CosineCompare: Other = " + Angle(other, received) + " Deg dismatch.",
                "BitCompare: Power = " + Percent(stored, received) + "% dismatch.",
                "CosineCompare: Power = " + Angle(stored, received) + " Deg match, break.",
                "CommandRun Process End"}));
  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"Power"});
  EXPECT_EQ(host.Count("SafeMatch"), 1);
}

TEST_F(ReceiveLoopTest, SafeMatchOffLogsNoCosineComparison) {
  ReceiveSettings settings;
  settings.SafeMatch = false;
  host.SetSettings(settings);
  const RemoteDataBlock stored = Signal(1);
  table.Append(Record("Other", Signal(2)));
  table.Append(Record("Power", stored));
  device.QueuePress(Blurred(stored));

  RunUntilLogged("CommandRun Process End");

  for (const std::string& message : host.Messages()) {
    EXPECT_EQ(message.rfind("CosineCompare: ", 0), std::string::npos) << message;
  }
  EXPECT_TRUE(runner.Runs().empty());
}

TEST_F(ReceiveLoopTest, FindModeMarksAndCountsEveryMatchingRecordOnce) {
  const RemoteDataBlock x = Signal(1);
  const std::vector<CommandPtr> records{Record("Both", x), Record("Unrelated", Signal(2)),
                                        Record("CosineOnly", Blurred(x)), Record("Again", x)};
  for (const CommandPtr& record : records)
    table.Append(record);
  state.FindMode = true;
  device.QueuePress(x);

  RunUntilLogged("CommandRun Process End");

  EXPECT_TRUE(runner.Runs().empty());
  // "Both" is handed over by both comparisons and still counts once.
  EXPECT_EQ(runner.Calls(),
            (std::vector<std::string>{"Both", "Both", "CosineOnly", "Again", "Again"}));
  EXPECT_EQ(state.HitCount, 3);
  EXPECT_TRUE(records[0]->Found);
  EXPECT_FALSE(records[1]->Found);
  EXPECT_TRUE(records[2]->Found);
  EXPECT_TRUE(records[3]->Found);
  EXPECT_EQ(
      MessagesFrom("CommandRun Process Start", 3),
      (std::vector<std::string>{"CommandRun Process Start", "BitCompare: Both = 100% dismatch.",
                                "CosineCompare: Both = 90 Deg dismatch."}));
  // One signal ends find mode; the result stays pending until it is dismissed.
  EXPECT_FALSE(state.FindMode);
  EXPECT_EQ(host.Count("FindPassEnded"), 1);
  EXPECT_TRUE(state.FindResultPending);
  // "%d 件ヒットしました" with 3 for %d.
  std::string expected = "3";
  expected += kTextHitCount.substr(2);
  EXPECT_EQ(host.FindResults(), std::vector<std::string>{expected});
}

// The through time after a signal, also when the tick counter wraps around during it.
struct WrapCase {
  std::uint32_t signalNear;  // where the signal falls, roughly
  bool wraps;                // the counter wraps around during the through time
};

class ThroughTimeTest : public ReceiveLoopTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(ThroughTimeTest, PassesOverTheThroughTimeInTenMillisecondSteps) {
  // The LED flash and the receive exchange take 775 ms up to the signal.
  constexpr std::uint32_t kExchange = 775;
  device.QueuePress(Signal(1));
  device.QueuePress(Signal(2));
  host.OnLog = [&](const std::string& message) {
    if (message == "Receive Start" && host.Count("Log Receive Start") == 1) {
      clock.Set(GetParam().signalNear - kExchange);
    }
  };

  RunUntilLogged("Receive Success", 2);

  const std::uint32_t signal = host.TicksOf("Log Receive Success")[0];
  const auto through = host.TicksOf("Log Receive Through");
  ASSERT_FALSE(through.empty());
  for (std::size_t i = 0; i < through.size(); ++i) {
    EXPECT_LE(through[i] - signal, 200U);
    if (i > 0) {
      EXPECT_EQ(through[i] - through[i - 1], 10U);
    }
  }
  EXPECT_GT(through.back() - signal, 190U);
  EXPECT_GT(host.TicksOf("Log Receive Start")[1] - signal, 200U);
  EXPECT_EQ(through.back() < signal, GetParam().wraps);
  EXPECT_EQ(host.Count("PassingOver 200"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ticks, ThroughTimeTest,
                         ::testing::Values(WrapCase{50000U, false},
                                           WrapCase{0xFFFFFFFFU - 100U, true},
                                           WrapCase{0xFFFFFFFFU, true}),
                         [](const auto& testInfo) {
                           return "Near" + testing::Spelled(testInfo.param.signalNear) +
                                  (testInfo.param.wraps ? "_Wraps" : "");
                         });

struct ThroughCase {
  std::int32_t resvThrough;
  int dataBytes;  // fewer than 240: no end marker is waited for
  int throughCycles;
};

class ThroughBoundaryTest : public ReceiveLoopTest,
                            public ::testing::WithParamInterface<ThroughCase> {};

TEST_P(ThroughBoundaryTest, CountsTheThroughCycles) {
  ReceiveSettings settings;
  settings.ResvThrough = GetParam().resvThrough;
  host.SetSettings(settings);
  device.DataBytes = GetParam().dataBytes;
  device.QueuePress(Signal(1));
  device.QueuePress(Signal(2));

  RunUntilLogged("Receive Success", 2);

  EXPECT_EQ(host.Count("Log Receive Through"), GetParam().throughCycles);
  EXPECT_EQ(host.Count("PassingOver " + std::to_string(GetParam().resvThrough)),
            GetParam().throughCycles > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThroughBoundaryTest,
    ::testing::Values(
        // The next cycle starts in the same millisecond as the signal: one through cycle.
        ThroughCase{0, 200, 1},
        // A negative through time never holds, not even then.
        ThroughCase{-1, 200, 0}, ThroughCase{INT32_MIN, 200, 0},
        // The end-marker wait (50 ms) outlasts a shorter through time.
        ThroughCase{0, 240, 0}, ThroughCase{30, 240, 0}, ThroughCase{50, 240, 1},
        ThroughCase{100, 240, 6}),
    [](const auto& testInfo) {
      return "Through" + testing::Spelled(testInfo.param.resvThrough) + "_Bytes" +
             testing::Spelled(testInfo.param.dataBytes);
    });

TEST_F(ReceiveLoopTest, LearningTwiceKeepsTheSecondSignal) {
  const CommandPtr target = Record("Power");
  table.Append(target);
  state.SetLearningTarget(target);
  const RemoteDataBlock second = Signal(2);
  device.QueuePress(Signal(1));
  device.QueuePress(second, 3000);

  RunUntilLogged("Receive Success", 2);

  {
    auto access = table.Lock();
    EXPECT_EQ(target->RemoteData, second);
    EXPECT_EQ(target->RemoteDataHash, MD5Digest(second.data(), second.size()));
    EXPECT_EQ(target->PackedBits.words, PackedPattern::From(second).words);
  }
  EXPECT_EQ(state.LearningTarget(), target) << "learning stays armed";
  EXPECT_EQ(host.Count("Log CommandRun Process Start"), 0);
  EXPECT_TRUE(runner.Calls().empty());
  EXPECT_EQ(host.Learned(), (std::vector<CommandPtr>{target, target}));
}

TEST_F(ReceiveLoopTest, ReleasingTheButtonWhileWaitingForASignalClosesThePort) {
  std::thread user;
  host.OnLog = [&](const std::string& message) {
    if (message != "Open COM")
      return;
    // From now on a read that starves waits, as for a button nobody presses.
    port.SetBlockWhenStarved(true);
    user = std::thread([&] {
      while (!port.HasBlockedRead())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      host.ButtonDown = false;
      link.AbortReceive();  // what a click that leaves the button up does
    });
  };

  RunUntilLogged("Dummy Wait", 2);
  user.join();

  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"Open COM", "Receive Start", "Close COM",
                                                       "Dummy Wait", "Dummy Wait"}));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(state.PortOpen);
  EXPECT_EQ(host.Count("PortClosed"), 1);
  const auto dummy = host.TicksOf("Log Dummy Wait");
  EXPECT_EQ(dummy[1] - dummy[0], 1000U);
}

TEST_F(ReceiveLoopTest, EndMarkerThatNeverComesReopensThePort) {
  device.EndDelay.reset();
  device.QueuePress(Signal(1));
  device.QueuePress(Signal(2));
  ReceiveSettings moved;
  moved.COMPort = 5;
  host.OnLog = [&](const std::string& message) {
    if (message == "Waiting Start")
      host.SetSettings(moved);
  };

  RunUntilLogged("Waiting End", 2);

  const std::vector<std::string> messages = host.Messages();
  const auto waiting = std::find(messages.begin(), messages.end(), "Waiting Start");
  ASSERT_NE(waiting, messages.end());
  EXPECT_EQ(std::vector<std::string>(waiting, waiting + 6),
            (std::vector<std::string>{"Waiting Start", "Waiting Abort", "Waiting End",
                                      "Receive Start", "Receive End", "Receive Success"}));
  const std::uint32_t waited =
      host.TicksOf("Log Waiting Abort")[0] - host.TicksOf("Log Waiting Start")[0];
  EXPECT_GT(waited, 1000U);
  EXPECT_LE(waited, 1100U);
  // The second signal's end marker never comes either: the port was reopened twice.
  EXPECT_EQ(port.OpenCount(), 3);
  EXPECT_EQ(port.Device(), "/dev/ttyS4") << "the port number is read at every opening";
  EXPECT_EQ(port.EventsOf(FakeSerialPort::Call::kRequestWaitAbort).size(), 2U);
  // The reopened port is not prepared again: no dummy send, the long time-out stays.
  const std::vector<std::uint8_t> written = port.Written();
  EXPECT_EQ(std::count(written.begin(), written.end(), 0x00), 1);
  EXPECT_EQ(port.Timeouts().ReadTotalConstant, 10000);
  EXPECT_EQ(host.Count("Log Open COM"), 1);
}

TEST_F(ReceiveLoopTest, ReopenThatFailsLeavesThePortClosedUntilItOpensAgain) {
  device.EndDelay.reset();
  device.QueuePress(Signal(1));
  host.OnLog = [&](const std::string& message) {
    if (message == "Waiting Start")
      port.SetOpenError("fake: no such device");
    if (message == "Dummy Wait" && host.Count("Log Dummy Wait") == 2)
      port.SetOpenError("");
  };

  RunUntilLogged("Open COM", 2);

  EXPECT_EQ(MessagesFrom("Waiting Abort", 5),
            (std::vector<std::string>{"Waiting Abort", "Waiting End", "Dummy Wait", "Dummy Wait",
                                      "Open COM"}));
}

TEST_F(ReceiveLoopTest, PortThatCannotBeOpenedIsTriedEverySecond) {
  port.SetOpenError("fake: no such device");
  RunUntilLogged("Dummy Wait", 3);
  const auto ticks = host.TicksOf("Log Dummy Wait");
  EXPECT_EQ(ticks[1] - ticks[0], 1000U);
  EXPECT_EQ(ticks[2] - ticks[1], 1000U);
  EXPECT_EQ(host.Messages(), (std::vector<std::string>(3, "Dummy Wait")));
}

TEST_F(ReceiveLoopTest, LineErrorsAfterOpeningCountAsNotReady) {
  port.SetLineErrors(kLineErrorFrame);
  RunUntilLogged("Open COM");
  EXPECT_EQ(FirstMessages(2), (std::vector<std::string>{"Dummy Wait", "Open COM"}));
  // A port with line errors is not left open (and locked) unprepared: the second try opens
  // it afresh.
  std::vector<FakeSerialPort::Call> openings;
  for (const auto& event : port.Events()) {
    if (event.call == FakeSerialPort::Call::kOpen || event.call == FakeSerialPort::Call::kClose)
      openings.push_back(event.call);
  }
  ASSERT_GE(openings.size(), 3U);
  EXPECT_EQ(std::vector(openings.begin(), openings.begin() + 3),
            (std::vector{FakeSerialPort::Call::kOpen, FakeSerialPort::Call::kClose,
                         FakeSerialPort::Call::kOpen}));
}

TEST_F(ReceiveLoopTest, DeviceThatVanishesIsOpenedAgainWhenItIsBack) {
  host.OnLog = [&](const std::string& message) {
    if (message == "Open COM" && host.Count("Log Open COM") == 1) {
      port.Vanish();
      port.SetOpenError("fake: no such device");
    }
    if (message == "Dummy Wait" && host.Count("Log Dummy Wait") == 2)
      port.SetOpenError("");
  };

  RunUntilLogged("Open COM", 2);

  EXPECT_EQ(FirstMessages(6), (std::vector<std::string>{"Open COM", "Receive Start",
                                                        "Receive Error: fake: the device has gone",
                                                        "Dummy Wait", "Dummy Wait", "Open COM"}));
}

TEST_F(ReceiveLoopTest, PortThatFailsToCloseCountsAsClosed) {
  host.OnLog = [&](const std::string& message) {
    if (message == "Open COM") {
      portShell.FailClose = true;
      host.ButtonDown = false;
    }
  };
  device.NoStart = true;

  RunUntilLogged("Dummy Wait", 2);

  EXPECT_EQ(MessagesFrom("Error: fake: closing failed", 4),
            (std::vector<std::string>{"Error: fake: closing failed", "Close COM", "Dummy Wait",
                                      "Dummy Wait"}));
  EXPECT_FALSE(state.PortOpen);
}

TEST_F(ReceiveLoopTest, FailingCommandIsLoggedAndTheEndMarkerStillRead) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  runner.OnCall = [](const CommandPtr&) { throw std::runtime_error("the recorder said no"); };
  ReceiveSettings noThrough;
  noThrough.ResvThrough = -1;
  host.SetSettings(noThrough);
  device.QueuePress(x);
  device.QueuePress(x);

  RunUntilLogged("Receive Success", 2);

  EXPECT_EQ(MessagesFrom("CommandRun Process Start", 7),
            (std::vector<std::string>{"CommandRun Process Start", "Error: the recorder said no",
                                      "Waiting Start", "Waiting End", "Receive Start",
                                      "Receive End", "Receive Success"}));
}

TEST_F(ReceiveLoopTest, NoButtonPressedStartsANewReceiveAfterTheTimeOut) {
  RunUntilLogged("Receive Start", 3);
  const auto starts = host.TicksOf("Log Receive Start");
  // LED flash (two pauses), the receive's three pauses and the 10000 ms time-out.
  EXPECT_EQ(starts[2] - starts[1], 10500U);
  EXPECT_EQ(host.Count("Log Receive End"), 3);
  EXPECT_EQ(host.Count("Log Receive Success"), 0);
  EXPECT_EQ(host.Count("Log Waiting Start"), 0);
}

TEST_F(ReceiveLoopTest, NothingIsFormedWhileLoggingIsOff) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  host.Logging = false;
  device.QueuePress(x);

  RunUntil([&] { return !runner.Runs().empty(); });

  EXPECT_TRUE(host.Messages().empty());
  EXPECT_EQ(logClock.NowCalls(), 0);
}

TEST_F(ReceiveLoopTest, TheLogKeepsLinesOnlyWhileLoggingIsEnabled) {
  log.Write("kept");
  host.Logging = false;
  log.Write("dropped");
  EXPECT_EQ(host.Messages(), std::vector<std::string>{"kept"});
}

TEST_F(ReceiveLoopTest, StoppingClosesThePortWithoutALogLine) {
  // Asked to stop right after the port opened: the cycle looks again once Receiving is set
  // and ends before it receives.
  RunUntilLogged("Open COM");
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(state.PortOpen);
  EXPECT_EQ(host.Calls().back().what, "PortClosed");
  EXPECT_EQ(host.Messages().back(), "Open COM");
}

// Where a stop lands: right after the port was opened (before Receiving is set), in the n-th
// pause after "Receive Start" (the LED flash has two, the receive exchange five), or just
// before the n-th transfer of a kind, after the link has looked for an abort. With
// `preparing`, pauses and transfers count from the opening instead: the dummy send.
struct StopMoment {
  const char* name;
  int pause = 0;
  FakeSerialPort::Call transfer = FakeSerialPort::Call::kOpen;
  int nth = 0;
  std::string written;  // after the dummy send's 0x00, every byte written up to the stop
  int yesToLed = 0;
  bool preparing = false;
};

void PrintTo(const StopMoment& moment, std::ostream* out) {
  *out << moment.name;
}

class StopMomentTest : public ReceiveLoopTest, public ::testing::WithParamInterface<StopMoment> {};

TEST_P(StopMomentTest, StopEndsTheLoopThereQuietlyAndRunsNothing) {
  using Call = FakeSerialPort::Call;
  const StopMoment& moment = GetParam();
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  device.QueuePress(x, 500);
  device.YesToLed = moment.yesToLed;

  std::atomic<bool> stop{false};
  std::uint32_t stoppedAt = 0;
  const auto requestStop = [&] {
    stoppedAt = clock.TickCount();
    stop = true;          // the stop request first,
    link.AbortReceive();  // then the abort, as the main window does
  };
  bool armed = moment.preparing;
  int pauses = 0;
  std::map<Call, int> transfers;
  host.OnLog = [&](const std::string& message) {
    if (message == "Open COM" && moment.pause == 0 && moment.nth == 0)
      requestStop();
    if (message == "Receive Start")
      armed = true;
  };
  clock.SetOnSleep([&](int) {
    Settle();
    if (armed && !stop && ++pauses == moment.pause)
      requestStop();
  });
  port.SetBeforeTransfer([&](Call call) {
    if (armed && !stop && call == moment.transfer && ++transfers[call] == moment.nth)
      requestStop();
  });

  loop.Run([&] {
    ui.Pump();
    return stop.load();
  });

  ASSERT_TRUE(stop);
  EXPECT_EQ(clock.TickCount() - stoppedAt, 0U) << "the loop went on after the stop";
  std::vector<std::uint8_t> written{0x00};
  written.insert(written.end(), moment.written.begin(), moment.written.end());
  EXPECT_EQ(port.Written(), written);
  for (const std::string& message : host.Messages()) {
    EXPECT_TRUE(message == "Open COM" || message == "Receive Start") << message;
  }
  EXPECT_TRUE(runner.Calls().empty()) << "nothing received after a stop is matched";
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(state.PortOpen);
}

const StopMoment kStopMoments[] = {
    {"PreparationPause", 1, FakeSerialPort::Call::kOpen, 0, "", 0, true},
    {"PreparationRead", 0, FakeSerialPort::Call::kRead, 1, "i", 0, true},
    {"BeforeReceiving", 0, FakeSerialPort::Call::kOpen, 0, "i"},
    {"LedPauseBeforeRequest", 1, FakeSerialPort::Call::kOpen, 0, "i"},
    {"LedPauseAfterRequest", 2, FakeSerialPort::Call::kOpen, 0, "ii"},
    {"ReceivePauseBeforeRequest", 3, FakeSerialPort::Call::kOpen, 0, "ii"},
    {"ReceivePauseAfterRequest", 4, FakeSerialPort::Call::kOpen, 0, "iir"},
    {"PauseBeforeWaitingForStart", 5, FakeSerialPort::Call::kOpen, 0, "iir"},
    {"PauseBeforeData", 6, FakeSerialPort::Call::kOpen, 0, "iir"},
    {"PauseBeforeEndMarker", 7, FakeSerialPort::Call::kOpen, 0, "iir"},
    {"BeforeLedRequest", 0, FakeSerialPort::Call::kWrite, 1, "i"},
    {"BeforeReceiveRequest", 0, FakeSerialPort::Call::kWrite, 2, "ii"},
    {"BeforeLedReply", 0, FakeSerialPort::Call::kRead, 1, "ii"},
    {"BeforeAcceptance", 0, FakeSerialPort::Call::kRead, 2, "iir"},
    {"BeforeStart", 0, FakeSerialPort::Call::kRead, 3, "iir"},
    {"BeforeData", 0, FakeSerialPort::Call::kRead, 4, "iir"},
    {"BeforeEndMarkerRead", 0, FakeSerialPort::Call::kStartAsyncRead, 1, "iir"},
    // A device that answers every "i" with "Y": the twentieth request's second pause.
    {"DeviceThatKeepsAnsweringYes", 40, FakeSerialPort::Call::kOpen, 0, "i" + std::string(20, 'i'),
     1000000},
};

INSTANTIATE_TEST_SUITE_P(Moments, StopMomentTest, ::testing::ValuesIn(kStopMoments),
                         [](const auto& moment) { return std::string(moment.param.name); });

TEST_F(ReceiveLoopTest, StopWhileWaitingForAButtonEndsQuietlyWithTheButtonDown) {
  std::atomic<bool> stop{false};
  std::thread owner;
  host.OnLog = [&](const std::string& message) {
    if (message != "Open COM")
      return;
    port.SetBlockWhenStarved(true);
    owner = std::thread([&] {
      while (!port.HasBlockedRead())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      stop = true;
      link.AbortReceive();
    });
  };

  loop.Run([&] {
    ui.Pump();
    return stop.load();
  });
  owner.join();

  // No "Receive Error": the device has not failed, and the port closes as the loop ends.
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"Open COM", "Receive Start"}));
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(ReceiveLoopTest, StopDuringAnEndMarkerWaitDoesNotWaitItOut) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  device.EndDelay.reset();
  device.QueuePress(x);
  std::atomic<bool> stop{false};
  host.OnLog = [&](const std::string& message) {
    if (message == "Waiting Start") {
      stop = true;
      link.AbortReceive();
    }
  };

  loop.Run([&] {
    ui.Pump();
    return stop.load();
  });

  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"Power"}) << "it came before the stop";
  // The wait is cut short, not run to its limit ("Waiting Abort") and the port reopened.
  EXPECT_EQ(MessagesFrom("Waiting Start", 3),
            (std::vector<std::string>{"Waiting Start", "Waiting End"}));
  EXPECT_EQ(port.OpenCount(), 1);
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(ReceiveLoopTest, ReleaseInTheMiddleOfTheExchangeClosesThePortQuietly) {
  int pauses = 0;
  bool armed = false;
  device.QueuePress(Signal(1), 500);
  host.OnLog = [&](const std::string& message) {
    if (message == "Receive Start")
      armed = true;
  };
  clock.SetOnSleep([&](int) {
    Settle();
    // In the pause after the receive request.
    if (armed && ++pauses == 4) {
      host.ButtonDown = false;
      link.AbortReceive();
    }
  });

  RunUntilLogged("Dummy Wait");

  EXPECT_EQ(host.Messages(),
            (std::vector<std::string>{"Open COM", "Receive Start", "Close COM", "Dummy Wait"}));
}

TEST_F(ReceiveLoopTest, DeviceGoneDuringThePreparationIsOpenedAgainWhenItIsBack) {
  bool preparing = false;
  host.OnLog = [&](const std::string& message) {
    if (message == "Dummy Wait" && host.Count("Log Dummy Wait") == 2)
      port.SetOpenError("");
  };
  clock.SetOnSleep([&](int) {
    Settle();
    // The first pause of the dummy send, right after the first opening.
    if (!preparing && port.OpenCount() == 1) {
      preparing = true;
      port.Vanish();
      port.SetOpenError("fake: no such device");
    }
  });

  RunUntilLogged("Open COM");

  EXPECT_EQ(FirstMessages(3), (std::vector<std::string>{"Dummy Wait", "Dummy Wait", "Open COM"}));
  EXPECT_EQ(port.OpenCount(), 2) << "the dead port was closed, not left open";
}

TEST_F(ReceiveLoopTest, StrayBytesWhileWaitingForAButtonDoNotMisalignTheNextSignal) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  // The press comes five seconds after the receive request; ten stray bytes come before it,
  // while the exchange waits for "S".
  device.QueuePress(x, 5000);
  host.OnLog = [&](const std::string& message) {
    if (message == "Receive Start" && host.Count("Log Receive Start") == 1)
      port.QueueInput(std::vector<std::uint8_t>(10, 0x5A), 700);
  };

  RunUntil([&] { return !runner.Runs().empty() || host.Count("Log Receive Start") > 3; });

  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"Power"});
  EXPECT_EQ(host.Count("Log Receive Start"), 2) << "the signal came in the next exchange";
}

}  // namespace
}  // namespace velmora
