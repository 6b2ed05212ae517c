// The serial infrared device as the device interface promises it, against a scripted device in
// virtual time: what it can do and which file it opens, opening, the outcomes of a receive,
// the end-marker wait, aborts, and a transmission's time-outs.
#include "receiver/serial_ir_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_ir_device.h"
#include "support/fakes/fake_serial_port.h"
#include "support/fakes/owner_thread_dispatcher.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

using testing::FakeClock;
using testing::FakeIrDevice;
using testing::FakeSerialPort;
using testing::Signal;
using Call = FakeSerialPort::Call;

// The fixture ties the real device class to a fake port, clock and dispatcher, so that a test
// scripts the far end through `remote`, calls `serial`, then checks `lines` and the calls the port
// recorded. Members are built in the order they are declared, and `serial` comes last because it
// takes over the port and refers to the clock, dispatcher, choice and lines.
class SerialIrDeviceTest : public ::testing::Test {
 protected:
  SerialIrDeviceTest() {
    remote.Attach(port);
    // The end-marker waiter is a real thread: a pause lets it finish before virtual time goes
    // on, as the receive thread's pauses do in the program.
    clock.SetOnSleep([this](int) {
      ui.Pump();
      // Without an EndDelay the loop is skipped, so virtual time runs on while the waiter is still
      // running; the tests of a missing end marker depend on that.
      while (serial.KThdComp4().Running() && remote.EndDelay) {
        if (!ui.PumpWhenPosted())
          break;
      }
    });
  }

  void OpenPrepared() {
    ASSERT_TRUE(serial.Open());
    serial.PrepareReception();
  }
  // Gives the time-outs set on the port since it was built, in milliseconds and in call order, so
  // calls made while opening count too.
  std::vector<int> Timeouts() const {
    std::vector<int> timeouts;
    for (const auto& event : port.EventsOf(Call::kSetTimeouts))
      timeouts.push_back(event.count);
    return timeouts;
  }

  FakeClock clock{100000};
  std::unique_ptr<FakeSerialPort> ownPort = std::make_unique<FakeSerialPort>(clock);
  // Taken before ownPort is moved into `serial`. The move hands over the pointer and leaves the
  // object where it is, so this reference stays valid as long as `serial` keeps the port; ownPort
  // itself is null afterwards.
  FakeSerialPort& port = *ownPort;
  FakeIrDevice remote;
  testing::OwnerThreadDispatcher ui;
  // Number 3 with no path gives /dev/ttyS2. The device gets a lambda that reads this member, so a
  // test can change the choice after construction.
  IrDeviceChoice choice{3, {}};
  std::vector<std::string> lines;
  SerialIrDevice serial{
      std::move(ownPort), [this] { return choice; },
      IrDeviceContext{clock, ui, [this](std::string_view line) { lines.emplace_back(line); }}};
};

TEST_F(SerialIrDeviceTest, CanDoEverythingAndOpensTheFileTheChoiceNamesNow) {
  const IrDeviceCapabilities can = serial.Capabilities();
  EXPECT_EQ(can.Kind, "serial infrared device");
  EXPECT_TRUE(can.CanTransmit);
  EXPECT_EQ(can.Channels, 4);
  EXPECT_TRUE(can.CanFlashLed);
  EXPECT_EQ(serial.Path(), "/dev/ttyS2");
  // A path in the choice wins over its number, which is still 3 here.
  choice.Path = "/dev/pts/7";
  EXPECT_EQ(serial.Path(), "/dev/pts/7");
  ASSERT_TRUE(serial.Open());
  EXPECT_EQ(port.Device(), "/dev/pts/7");
  // Number 0 without a path names no file, even while the port opened before is still open.
  choice = {0, {}};
  EXPECT_EQ(serial.Path(), "");
}

// Opening fails in two ways: a port that cannot be opened throws and stays closed, while line
// errors make Open return false with the port left open.
TEST_F(SerialIrDeviceTest, OpeningTellsWhyItFailedAndWhetherTheDeviceIsBusy) {
  for (const bool busy : {false, true}) {
    port.SetOpenError("Cannot open serial port /dev/ttyS2: it failed", busy);
    try {
      serial.Open();
      ADD_FAILURE() << "opened";
    } catch (const IrDeviceError& error) {
      EXPECT_EQ(error.Busy(), busy);
      EXPECT_EQ(std::string(error.what()), "Cannot open serial port /dev/ttyS2: it failed");
    }
    EXPECT_FALSE(serial.IsOpen());
  }
  port.SetOpenError("");
  port.SetLineErrors(kLineErrorOverrun);
  EXPECT_FALSE(serial.Open()) << "line errors: not ready";
  EXPECT_TRUE(serial.IsOpen());
}

TEST_F(SerialIrDeviceTest, PreparationClearsTheLineAndWaitsTenSecondsForAButton) {
  OpenPrepared();
  // The one-second time-out comes first and the ten-second one last, so the latter is in force
  // when a receive starts.
  EXPECT_EQ(Timeouts(), (std::vector<int>{1000, 10000}));
  EXPECT_EQ(port.Written(), (std::vector<std::uint8_t>{0x00, 'i'}));
}

// What a receive comes to, and whether the device then waits for an end marker.
struct ReceiveCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture and get the fakes as
  // arguments.
  void (*script)(FakeIrDevice& remote, FakeSerialPort& port);
  IrReceiveResult result;
  bool somethingCame;  // the block is not all zero
  // What FinishReceive logs; empty when there is no end marker to wait for. Not looked at for
  // kDeviceGone, where the test returns earlier.
  std::vector<std::string> finishLines;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const ReceiveCase& c, std::ostream* out) {
  *out << c.name;
}

class SerialReceiveTest : public SerialIrDeviceTest,
                          public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(SerialReceiveTest, ReportsHowTheReceiveEnded) {
  const ReceiveCase& c = GetParam();
  OpenPrepared();
  // Set before the script runs, so that a case with a full block gets its end marker and the
  // fixture's pause waits for the waiter.
  remote.EndDelay = 20;
  c.script(remote, port);
  // Starts all zero, so any difference afterwards shows that the receive stored something.
  RemoteDataBlock block{};
  const IrReceiveOutcome outcome = serial.Receive(block);
  EXPECT_EQ(outcome.What, c.result) << outcome.Reason;
  EXPECT_EQ(block != RemoteDataBlock{}, c.somethingCame);
  if (c.result == IrReceiveResult::kDeviceGone) {
    EXPECT_EQ(outcome.Reason, "fake: the device has gone");
    return;
  }
  // Also called when no button was pressed: it then returns true and logs nothing.
  EXPECT_TRUE(serial.FinishReceive());
  EXPECT_EQ(lines, c.finishLines);
  EXPECT_EQ(port.UnreadInput(), 0U) << "nothing left on the line";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SerialReceiveTest,
    ::testing::Values(ReceiveCase{"Signal",
                                  [](FakeIrDevice& r, FakeSerialPort&) { r.QueuePress(Signal(7)); },
                                  IrReceiveResult::kSignal,
                                  true,
                                  {"Waiting Start", "Waiting End"}},
                      ReceiveCase{"NoButtonPressed",
                                  [](FakeIrDevice&, FakeSerialPort&) {},
                                  IrReceiveResult::kNothing,
                                  false,
                                  {}},
                      // Part of a block is a signal too, but no end marker follows it.
                      ReceiveCase{"ShortBlock",
                                  [](FakeIrDevice& r, FakeSerialPort&) {
                                    // Must precede QueuePress if the press is to be cut short. The
                                    // result is still kSignal, but FinishReceive logs no wait.
                                    r.DataBytes = 200;
                                    r.QueuePress(Signal(7));
                                  },
                                  IrReceiveResult::kSignal,
                                  true,
                                  {}},
                      ReceiveCase{"DeviceGone",
                                  [](FakeIrDevice&, FakeSerialPort& p) { p.Vanish(); },
                                  IrReceiveResult::kDeviceGone,
                                  false,
                                  {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SerialIrDeviceTest, AnAbortHoldsUntilItIsReset) {
  OpenPrepared();
  remote.QueuePress(Signal(7));
  // Counted after OpenPrepared, which has already written two bytes, so the later check sees only
  // what was sent after the abort.
  const std::size_t written = port.Written().size();
  serial.Abort();
  RemoteDataBlock block{};
  EXPECT_EQ(serial.Receive(block).What, IrReceiveResult::kAborted);
  EXPECT_EQ(serial.Receive(block).What, IrReceiveResult::kAborted);
  EXPECT_THROW(serial.PrepareReception(), IrDeviceError);
  EXPECT_EQ(port.Written().size(), written) << "nothing was asked of the device";

  serial.ResetAbort();
  // The press queued before the abort is still there, and it is received without preparing again.
  EXPECT_EQ(serial.Receive(block).What, IrReceiveResult::kSignal);
  EXPECT_EQ(block, Signal(7));
}

TEST_F(SerialIrDeviceTest, AnAbortEndsTheEndMarkerWaitWithoutReopening) {
  OpenPrepared();
  // No end marker will come, so only the abort can end the wait early. FinishReceive then still
  // returns true, with no "Waiting Abort" line and the port opened just once.
  remote.EndDelay.reset();
  remote.QueuePress(Signal(7));
  RemoteDataBlock block{};
  ASSERT_EQ(serial.Receive(block).What, IrReceiveResult::kSignal);
  serial.Abort();
  EXPECT_TRUE(serial.FinishReceive());
  EXPECT_EQ(lines, (std::vector<std::string>{"Waiting Start", "Waiting End"}));
  EXPECT_EQ(port.OpenCount(), 1);
  EXPECT_TRUE(serial.IsOpen());
}

TEST_F(SerialIrDeviceTest, EndMarkerThatNeverComesReopensThePortOrClosesIt) {
  OpenPrepared();
  remote.EndDelay.reset();
  remote.QueuePress(Signal(7));
  RemoteDataBlock block{};
  ASSERT_EQ(serial.Receive(block).What, IrReceiveResult::kSignal);
  // Set only now, so the first opening succeeds and just the reopening inside FinishReceive fails.
  port.SetOpenError("fake: no such device");
  EXPECT_FALSE(serial.FinishReceive()) << "the port could not be opened again";
  EXPECT_EQ(lines, (std::vector<std::string>{"Waiting Start", "Waiting Abort", "Waiting End"}));
  EXPECT_FALSE(serial.IsOpen());
}

TEST_F(SerialIrDeviceTest, TransmissionWaitsASecondForEachReplyAndKeepsReceptionsTimeOuts) {
  OpenPrepared();
  EXPECT_TRUE(serial.Transmit(3, Signal(7)));
  EXPECT_EQ(remote.TransmitChannel(), 3);
  EXPECT_EQ(remote.Transmitted(), Signal(7));
  // Channels run from 0 to 3, so 4 is the first one refused.
  EXPECT_FALSE(serial.Transmit(4, Signal(7))) << "no fifth channel";

  port.SetResponder(nullptr);  // a device that does not answer
  const std::uint32_t start = clock.TickCount();
  EXPECT_FALSE(serial.Transmit(0, Signal(7)));
  // Exactly one second of virtual time: the transmission gives up at the first missing reply and
  // does not wait for further ones.
  EXPECT_EQ(clock.TickCount() - start, 1000U);
  // Even after a failed transmission the ten seconds set by the preparation are back, so the next
  // receive waits as long as before.
  EXPECT_EQ(port.Timeouts().ReadTotalConstant, 10000);
}

}  // namespace
}  // namespace velmora
