// Reception on the serial infrared device: the receive loop over the serial device over a
// scripted port, on the test thread, in virtual time. What is checked here is the serial
// device's part of reception: the preparation of a fresh port, the exchange of each cycle,
// the end-marker wait and its reopening, the line's faults, and stops and releases of the
// button that land at each step of the exchange.
#include "receiver/serial_ir_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "receiver/receive_loop.h"
#include "receiver/serial_reception_fixture.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_command_runner.h"
#include "support/fakes/fake_ir_device.h"
#include "support/fakes/fake_log_clock.h"
#include "support/fakes/fake_serial_port.h"
#include "support/fakes/loop_run.h"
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

TEST_F(SerialReceptionTest, OpensThePortReceivesAndRunsTheMatchingCommand) {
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

struct ThroughCase {
  std::int32_t resvThrough;
  int dataBytes;  // fewer than 240: no end marker is waited for
  int throughCycles;
};

class SerialThroughBoundaryTest : public SerialReceptionTest,
                                  public ::testing::WithParamInterface<ThroughCase> {};

TEST_P(SerialThroughBoundaryTest, CountsTheThroughCycles) {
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
    Cases, SerialThroughBoundaryTest,
    ::testing::Values(
        // The next cycle starts in the same millisecond as the signal: one through cycle.
        ThroughCase{0, 200, 1},
        // A negative through time never holds, not even then.
        ThroughCase{-1, 200, 0}, ThroughCase{INT32_MIN, 200, 0},
        // The end-marker wait (50 ms) outlasts a shorter through time.
        ThroughCase{0, 240, 0}, ThroughCase{30, 240, 0}, ThroughCase{50, 240, 1},
        ThroughCase{100, 240, 6}));

TEST_F(SerialReceptionTest, EndMarkerThatNeverComesReopensThePort) {
  device.EndDelay.reset();
  device.QueuePress(Signal(1));
  device.QueuePress(Signal(2));
  host.OnLog = [&](const std::string& message) {
    if (message == "Waiting Start")
      comPort = 5;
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

TEST_F(SerialReceptionTest, ReopenThatFailsLeavesThePortClosedUntilItOpensAgain) {
  device.EndDelay.reset();
  device.QueuePress(Signal(1));
  host.OnLog = [&](const std::string& message) {
    if (message == "Waiting Start")
      port.SetOpenError("fake: no such device");
    if (message == "Dummy Wait" && host.Count("Log Dummy Wait") == 2)
      port.SetOpenError("");
  };

  RunUntilLogged("Open COM", 2);

  EXPECT_EQ(
      host.MessagesFrom("Waiting Abort", 6),
      (std::vector<std::string>{"Waiting Abort", "Waiting End", "Open Error: fake: no such device",
                                "Dummy Wait", "Dummy Wait", "Open COM"}));
}

TEST_F(SerialReceptionTest, LineErrorsAfterOpeningCountAsNotReady) {
  port.SetLineErrors(kLineErrorFrame);
  RunUntilLogged("Open COM");
  EXPECT_EQ(host.FirstMessages(2), (std::vector<std::string>{"Dummy Wait", "Open COM"}));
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

TEST_F(SerialReceptionTest, DeviceThatVanishesIsOpenedAgainWhenItIsBack) {
  host.OnLog = [&](const std::string& message) {
    if (message == "Open COM" && host.Count("Log Open COM") == 1) {
      port.Vanish();
      port.SetOpenError("fake: no such device");
    }
    if (message == "Dummy Wait" && host.Count("Log Dummy Wait") == 2)
      port.SetOpenError("");
  };

  RunUntilLogged("Open COM", 2);

  EXPECT_EQ(host.FirstMessages(7),
            (std::vector<std::string>{
                "Open COM", "Receive Start", "Receive Error: fake: the device has gone",
                "Open Error: fake: no such device", "Dummy Wait", "Dummy Wait", "Open COM"}));
}

TEST_F(SerialReceptionTest, FailingCommandIsLoggedAndTheEndMarkerStillRead) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  runner.OnCall = [](const CommandPtr&) { throw std::runtime_error("the recorder said no"); };
  ReceiveSettings noThrough;
  noThrough.ResvThrough = -1;
  host.SetSettings(noThrough);
  device.QueuePress(x);
  device.QueuePress(x);

  RunUntilLogged("Receive Success", 2);

  EXPECT_EQ(host.MessagesFrom("CommandRun Process Start", 7),
            (std::vector<std::string>{"CommandRun Process Start", "Error: the recorder said no",
                                      "Waiting Start", "Waiting End", "Receive Start",
                                      "Receive End", "Receive Success"}));
}

TEST_F(SerialReceptionTest, NoButtonPressedStartsANewReceiveAfterTheTimeOut) {
  RunUntilLogged("Receive Start", 3);
  const auto starts = host.TicksOf("Log Receive Start");
  // LED flash (two pauses), the receive's three pauses and the 10000 ms time-out.
  EXPECT_EQ(starts[2] - starts[1], 10500U);
  EXPECT_EQ(host.Count("Log Receive End"), 3);
  EXPECT_EQ(host.Count("Log Receive Success"), 0);
  EXPECT_EQ(host.Count("Log Waiting Start"), 0);
}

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

class SerialStopMomentTest : public SerialReceptionTest,
                             public ::testing::WithParamInterface<StopMoment> {};

TEST_P(SerialStopMomentTest, StopEndsTheLoopThereQuietlyAndRunsNothing) {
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
    stop = true;   // the stop request first,
    loop.Abort();  // then the abort, as the main window does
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

INSTANTIATE_TEST_SUITE_P(Moments, SerialStopMomentTest, ::testing::ValuesIn(kStopMoments),
                         [](const auto& moment) { return std::string(moment.param.name); });

TEST_F(SerialReceptionTest, StopWhileWaitingForAButtonEndsQuietlyWithTheButtonDown) {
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
      loop.Abort();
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

TEST_F(SerialReceptionTest, StopDuringAnEndMarkerWaitDoesNotWaitItOut) {
  const RemoteDataBlock x = Signal(1);
  table.Append(Record("Power", x));
  device.EndDelay.reset();
  device.QueuePress(x);
  std::atomic<bool> stop{false};
  host.OnLog = [&](const std::string& message) {
    if (message == "Waiting Start") {
      stop = true;
      loop.Abort();
    }
  };

  loop.Run([&] {
    ui.Pump();
    return stop.load();
  });

  EXPECT_EQ(runner.Runs(), std::vector<std::string>{"Power"}) << "it came before the stop";
  // The wait is cut short, not run to its limit ("Waiting Abort") and the port reopened.
  EXPECT_EQ(host.MessagesFrom("Waiting Start", 3),
            (std::vector<std::string>{"Waiting Start", "Waiting End"}));
  EXPECT_EQ(port.OpenCount(), 1);
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialReceptionTest, ReleaseInTheMiddleOfTheExchangeClosesThePortQuietly) {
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
      loop.Abort();
    }
  });

  RunUntilLogged("Dummy Wait");

  EXPECT_EQ(host.Messages(),
            (std::vector<std::string>{"Open COM", "Receive Start", "Close COM", "Dummy Wait"}));
}

TEST_F(SerialReceptionTest, DeviceGoneDuringThePreparationIsOpenedAgainWhenItIsBack) {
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

  EXPECT_EQ(host.FirstMessages(4),
            (std::vector<std::string>{"Dummy Wait", "Open Error: fake: no such device",
                                      "Dummy Wait", "Open COM"}));
  EXPECT_EQ(port.OpenCount(), 2) << "the dead port was closed, not left open";
}

TEST_F(SerialReceptionTest, StrayBytesWhileWaitingForAButtonDoNotMisalignTheNextSignal) {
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
