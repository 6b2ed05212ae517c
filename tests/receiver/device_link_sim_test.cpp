// The device link over a real pseudo-terminal, with velmora-irdevice-sim as the device.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/locale/system_clock.h"
#include "platform/serial/serial_port_posix.h"
#include "receiver/device_link.h"
#include "support/irdevice_sim_process.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using testing::IrDeviceSimProcess;

// Far above any normal run, far below the 10 s time-out that an abort has to cut short.
constexpr auto kPromptly = 8s;

// The factor 13 is odd, so the values repeat only after 256 positions and the bytes of a block all
// differ. A lost or shifted byte therefore shows up in a comparison. Seed 1 gives 2, 15, 28 and so
// on.
RemoteDataBlock Pattern(std::uint8_t seed) {
  RemoteDataBlock block{};
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<std::uint8_t>(seed + i * 13 + 1);
  }
  return block;
}

// Two lower-case digits per byte, high half first: 0x4F becomes "4f". The simulator takes and
// reports blocks in this form.
std::string Hex(const RemoteDataBlock& block) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : block) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

class DeviceLinkSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The terminal path from the device callback takes precedence over the port number, so the 1
    // here does not select a real serial port.
    ASSERT_TRUE(link.MyComOpen(1));
    link.MyComSetTimeOut(1000);
  }
  void TearDown() override { link.MyComClose(); }

  void Press(const RemoteDataBlock& block) {
    ASSERT_EQ(sim.Command("press " + Hex(block)).rfind("ok", 0), 0U);
  }
  void Fault(const std::string& mode) {
    ASSERT_EQ(sim.Command("fault " + mode).rfind("ok", 0), 0U);
  }
  // Nothing left on the line: no stale reply, no unread end marker.
  bool LineIsEmpty() {
    // The shorter time-out stays in force afterwards, and a byte that is found is consumed. Tests
    // therefore call this as their last step.
    link.MyComSetTimeOut(200);
    std::uint8_t byte = 0;
    return port.Read(&byte, 1) == 0;
  }

  IrDeviceSimProcess sim;
  PosixSerialPort port;
  SystemClock clock;
  std::string device = sim.TerminalPath();
  // The link uses the port and the clock by reference and reads the device path through the
  // callback, so it is declared after them and destroyed before them.
  DeviceLink link{port, clock, [this] { return device; }};
};

TEST_F(DeviceLinkSimTest, LedFlashIsAskedAgainWhileTheDeviceAnswersYes) {
  link.MyComLedFlash();
  EXPECT_EQ(sim.Received("i"), 1);
  Fault("yes-to-i 2");
  link.MyComLedFlash();
  // One request from the first flash, then three from the second: two that are answered "yes" and
  // a last one that is not.
  EXPECT_EQ(sim.Received("i"), 1 + 3);
  EXPECT_TRUE(LineIsEmpty());
}

TEST_F(DeviceLinkSimTest, DummySendLeavesNothingOnTheLine) {
  link.MyComDummySend();
  EXPECT_EQ(sim.Received("zero"), 1);
  EXPECT_EQ(sim.Received("i"), 1);
  EXPECT_TRUE(LineIsEmpty());
}

TEST_F(DeviceLinkSimTest, FullReceiveWithTheEndMarkerTakenByTheWaiter) {
  link.MyComSetTimeOut(10000);
  const RemoteDataBlock signal = Pattern(1);
  Press(signal);
  RemoteDataBlock buffer{};
  ASSERT_TRUE(link.MyComReceiveAsync(buffer));
  EXPECT_EQ(buffer, signal);
  ASSERT_TRUE(link.HasPendingEndRead());
  // Runs the waiter's part on the test's own thread. It takes the end marker but leaves the
  // record, which is why the release follows as a separate step.
  link.KThdComp4Execute();
  link.ReleasePendingEndRead();
  EXPECT_TRUE(LineIsEmpty());
}

TEST_F(DeviceLinkSimTest, ReceiveWaitsForAButtonPressedDuringTheExchange) {
  link.MyComSetTimeOut(10000);
  const RemoteDataBlock signal = Pattern(2);
  RemoteDataBlock buffer{};
  std::atomic<bool> received{false};
  std::jthread receiver([&] { received = link.MyComReceive(buffer); });
  // The button must not be pressed before the exchange has started, or the test would not cover
  // the wait for it.
  ASSERT_TRUE(sim.WaitForState("awaiting-button"));
  Press(signal);
  // The buffer is plain memory written by the other thread, so it may be read only after the join.
  receiver.join();
  EXPECT_TRUE(received);
  EXPECT_EQ(buffer, signal);
}

TEST_F(DeviceLinkSimTest, LateEndMarkerIsWaitedFor) {
  link.MyComSetTimeOut(10000);
  Fault("late-end 400");
  Press(Pattern(3));
  RemoteDataBlock buffer{};
  ASSERT_TRUE(link.MyComReceiveAsync(buffer));
  // Unlike KThdComp4Execute, this call waits for the marker and also releases the record.
  link.MyComWaitAsync();
  EXPECT_FALSE(link.HasPendingEndRead());
  EXPECT_TRUE(LineIsEmpty());
}

TEST_F(DeviceLinkSimTest, ShortBlockKeepsTheBytesThatCameAndStartsNoEndRead) {
  Fault("short 200");
  const RemoteDataBlock signal = Pattern(4);
  Press(signal);
  RemoteDataBlock buffer{};
  EXPECT_FALSE(link.MyComReceiveAsync(buffer));
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    // The buffer started as zeros, so the 40 bytes from index 200 on must still be zero.
    ASSERT_EQ(buffer[i], i < 200 ? signal[i] : 0) << "byte " << i;
  }
  EXPECT_FALSE(link.HasPendingEndRead());
}

TEST_F(DeviceLinkSimTest, NoButtonWithinTheTimeOutLeavesTheBufferUntouched) {
  link.MyComSetTimeOut(400);
  RemoteDataBlock buffer;
  buffer.fill(0xAA);
  EXPECT_FALSE(link.MyComReceiveAsync(buffer));
  RemoteDataBlock untouched;
  untouched.fill(0xAA);
  EXPECT_EQ(buffer, untouched);
  EXPECT_FALSE(link.HasPendingEndRead());
}

TEST_F(DeviceLinkSimTest, GarbageInsteadOfTheAcceptanceEndsTheExchange) {
  Fault("garbage 3");
  Press(Pattern(5));
  RemoteDataBlock buffer{};
  EXPECT_FALSE(link.MyComReceiveAsync(buffer));
  EXPECT_EQ(buffer, RemoteDataBlock{});
}

TEST_F(DeviceLinkSimTest, AbortReceiveEndsTheWaitForAButtonAtOnce) {
  link.MyComSetTimeOut(10000);
  // Outside an exchange it does nothing: the next exchange runs normally.
  link.AbortReceive();
  link.MyComLedFlash();
  EXPECT_EQ(sim.Received("i"), 1);

  // AbortReceive has an effect only between this call and EndReceiving.
  link.BeginReceiving();
  std::optional<std::string> error;
  std::jthread receiver([&] {
    RemoteDataBlock buffer{};
    try {
      link.MyComReceiveAsync(buffer);
    } catch (const SerialError& e) {
      error = e.what();
    }
  });
  ASSERT_TRUE(sim.WaitForState("awaiting-button"));
  // An abort acts on the reads in progress: let the exchange read the "Y" (100 ms after the
  // "r") and settle into the wait for "S" (100 ms later).
  std::this_thread::sleep_for(600ms);
  const auto abortedAt = SteadyClock::now();
  link.AbortReceive();
  receiver.join();
  link.EndReceiving();
  EXPECT_TRUE(error.has_value());
  // The read itself could last 10 s, so ending within 8 s shows that the abort ended it and not
  // the time-out.
  EXPECT_LT(SteadyClock::now() - abortedAt, kPromptly);
  // The port stays open and usable.
  link.MyComSetTimeOut(1000);
  link.MyComLedFlash();
  EXPECT_EQ(sim.Received("i"), 2);
}

TEST_F(DeviceLinkSimTest, WaitAbortRequestEndsAnEndMarkerWaitThatNeverEnds) {
  link.MyComSetTimeOut(10000);
  Fault("no-end");
  Press(Pattern(6));
  RemoteDataBlock buffer{};
  ASSERT_TRUE(link.MyComReceiveAsync(buffer));
  std::atomic<bool> ended{false};
  const auto start = SteadyClock::now();
  std::jthread waiter([&] {
    link.KThdComp4Execute();
    ended = true;
  });
  // Every wait clears the request when it begins: ask until the waiter has gone.
  while (!ended && SteadyClock::now() - start < 20s) {
    std::this_thread::sleep_for(100ms);
    link.RequestWaitAbort();
  }
  waiter.join();
  EXPECT_LT(SteadyClock::now() - start, kPromptly);
  // The loop then closes and reopens the port, and the device answers again.
  link.MyComClose();
  // The waiter left the record in place. It is released once the port is closed and before the
  // next opening, so the new session starts without a pending read.
  link.ReleasePendingEndRead();
  ASSERT_TRUE(link.MyComOpen(1));
  Fault("off");
  link.MyComLedFlash();
  EXPECT_EQ(sim.Received("i"), 1);
}

TEST_F(DeviceLinkSimTest, OpenOnAnOpenPortNeitherClosesNorReopens) {
  ASSERT_EQ(sim.Command("send 4f"), "ok sent 1 bytes");
  // Gives the byte time to arrive, so that it is already waiting when MyComOpen is called. 0x4f is
  // the 'O' expected below.
  std::this_thread::sleep_for(200ms);
  // A fresh opening would have discarded the byte that is waiting.
  EXPECT_TRUE(link.MyComOpen(1));
  std::uint8_t byte = 0;
  ASSERT_EQ(port.Read(&byte, 1), 1);
  EXPECT_EQ(byte, 'O');
}

TEST_F(DeviceLinkSimTest, TransmitSendsNothingForChannelsOutsideZeroToThree) {
  const RemoteDataBlock signal = Pattern(7);
  // The simulator is asked as well as the return value: no "t" may have reached it and no
  // transmission may be on record.
  EXPECT_FALSE(link.MyComTransmit(4, signal));
  EXPECT_FALSE(link.MyComTransmit(-1, signal));
  EXPECT_EQ(sim.Received("t"), 0);
  EXPECT_EQ(sim.Command("last-tx"), "ok none");
  EXPECT_TRUE(link.MyComTransmit(0, signal));
  // Channels count from 0 in the call and from 1 on the line, so channel 0 arrives as 1.
  EXPECT_EQ(sim.Command("last-tx"), "ok channel=1 data=" + Hex(signal));
}

TEST_F(DeviceLinkSimTest, VanishedDeviceRaisesSerialError) {
  link.MyComSetTimeOut(10000);
  Fault("hangup");
  Press(Pattern(8));
  RemoteDataBlock buffer{};
  const auto start = SteadyClock::now();
  // The loss must end the read at once with an exception. A plain false after 10 s would look the
  // same as a button that was never pressed.
  EXPECT_THROW(link.MyComReceiveAsync(buffer), SerialError);
  EXPECT_LT(SteadyClock::now() - start, kPromptly);
  EXPECT_THROW(link.MyComLedFlash(), SerialError);
  link.MyComClose();
  // The terminal is gone, so it cannot be opened again.
  EXPECT_THROW(link.MyComOpen(1), SerialError);
}

TEST_F(DeviceLinkSimTest, SecondOpenOfTheDeviceFails) {
  PosixSerialPort otherPort;
  DeviceLink other(otherPort, clock, [this] { return device; });
  // The first link still holds the device, so a second port object cannot open it. Once the first
  // has closed, the same object succeeds, so the failed attempt leaves nothing behind that blocks
  // it.
  EXPECT_THROW(other.MyComOpen(1), SerialError);
  link.MyComClose();
  EXPECT_TRUE(other.MyComOpen(1));
  other.MyComClose();
}

}  // namespace
}  // namespace velmora
