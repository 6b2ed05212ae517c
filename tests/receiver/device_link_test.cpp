// The device link against a scripted device in virtual time: bytes, order, pauses, time-outs.
#include "receiver/device_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/case_name.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_ir_device.h"
#include "support/fakes/fake_serial_port.h"

namespace velmora {
namespace {

using testing::FakeClock;
using testing::FakeIrDevice;
using testing::FakeSerialPort;
using Call = FakeSerialPort::Call;

// As 7 is odd, the bytes of a 240-byte block all differ, so a comparison notices a shifted or
// missing byte. The sum wraps at 256.
RemoteDataBlock Pattern(std::uint8_t seed) {
  RemoteDataBlock block{};
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<std::uint8_t>(seed + i * 7);
  return block;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Ticks at which the given call happened.
std::vector<std::uint32_t> TicksOf(const FakeSerialPort& port, Call call) {
  std::vector<std::uint32_t> ticks;
  for (const auto& event : port.EventsOf(call))
    ticks.push_back(event.tick);
  return ticks;
}

// Time is virtual and starts at tick 1000; pauses and time-outs move it forward, so the tests can
// name exact ticks. The fake device answers what is written to the fake port. The device setting
// starts empty, so the port number decides the path until a test sets it.
class DeviceLinkTest : public ::testing::Test {
 protected:
  DeviceLinkTest() { device.Attach(port); }

  // Opening and setting the time-out take no virtual time, so an exchange that follows still
  // starts at tick 1000.
  void OpenPrepared(int timeout) {
    ASSERT_TRUE(link.MyComOpen(1));
    link.MyComSetTimeOut(timeout);
  }

  FakeClock clock{1000};
  FakeSerialPort port{clock};
  FakeIrDevice device;
  std::string serialDevice;
  DeviceLink link{port, clock, [this] { return serialDevice; }};
};

struct PathCase {
  int number;
  const char* serialDevice;
  const char* expected;
};

class PortDevicePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PortDevicePathTest, NamesTheDevice) {
  // Number n names ttyS(n-1), so 3 gives /dev/ttyS2, and numbers below 1 give an empty path. A
  // serial device that is set wins over any number, even over 0.
  EXPECT_EQ(PortDevicePath(GetParam().number, GetParam().serialDevice), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Numbers, PortDevicePathTest,
                         ::testing::Values(PathCase{1, "", "/dev/ttyS0"},
                                           PathCase{3, "", "/dev/ttyS2"},
                                           PathCase{10, "", "/dev/ttyS9"}, PathCase{0, "", ""},
                                           PathCase{-1, "", ""},
                                           PathCase{3, "/dev/pts/7", "/dev/pts/7"},
                                           PathCase{0, "/dev/ttyUSB0", "/dev/ttyUSB0"}),
                         [](const auto& testInfo) {
                           // Test names must be unique and may not contain signs such as '-' or
                           // '/'. The number is therefore spelled, and the path is added where
                           // there is one, since 3 and 0 each occur twice.
                           std::string name = "COM" + testing::Spelled(testInfo.param.number);
                           if (*testInfo.param.serialDevice)
                             name += "_" + testing::Words(testInfo.param.serialDevice);
                           return name;
                         });

TEST_F(DeviceLinkTest, OpenNamesThePortByNumberAndReportsLineErrors) {
  port.SetLineErrors(kLineErrorFrame);
  // False reports the line error and not a failed opening: the port is open afterwards. A failed
  // opening raises SerialError instead.
  EXPECT_FALSE(link.MyComOpen(3));
  EXPECT_EQ(port.Device(), "/dev/ttyS2");
  EXPECT_TRUE(port.IsOpen());
  // Opening again finds the port open: no new opening, only the error flags are read.
  EXPECT_TRUE(link.MyComOpen(3));
  EXPECT_EQ(port.OpenCount(), 1);
}

TEST_F(DeviceLinkTest, OpenReadsTheSerialDeviceSettingAtEveryOpening) {
  serialDevice = "/dev/pts/4";
  EXPECT_TRUE(link.MyComOpen(2));
  EXPECT_EQ(port.Device(), "/dev/pts/4");
  link.MyComClose();
  // The link asks the callback anew at the next opening, so clearing the string is enough to go
  // back to the numbered port, here 2 for /dev/ttyS1.
  serialDevice.clear();
  EXPECT_TRUE(link.MyComOpen(2));
  EXPECT_EQ(port.Device(), "/dev/ttyS1");
}

TEST_F(DeviceLinkTest, OpenErrorsPropagate) {
  port.SetOpenError("Cannot open serial port /dev/ttyS0: No such file or directory");
  EXPECT_THROW(link.MyComOpen(1), SerialError);
  EXPECT_THROW(link.MyComOpen(0), SerialError);
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(DeviceLinkTest, PortZeroNamesNoDevice) {
  EXPECT_THROW(link.MyComOpen(0), SerialError);
  // The number is refused before the port is asked to open anything.
  EXPECT_EQ(port.OpenCount(), 0);
}

// Without multipliers the time-out does not grow with the length of a read: one byte and a whole
// block both get 1000 ms.
TEST_F(DeviceLinkTest, SetTimeOutSetsBothTotalConstantsAndNoMultipliers) {
  EXPECT_TRUE(link.MyComSetTimeOut(1000));
  const SerialTimeouts timeouts = port.Timeouts();
  EXPECT_EQ(timeouts.ReadTotalConstant, 1000);
  EXPECT_EQ(timeouts.ReadTotalMultiplier, 0);
  EXPECT_EQ(timeouts.WriteTotalConstant, 1000);
  EXPECT_EQ(timeouts.WriteTotalMultiplier, 0);
}

TEST_F(DeviceLinkTest, CloseClosesAndAbortsThePendingEndRead) {
  OpenPrepared(10000);
  // With no end delay the device never sends the end marker, so the read started by the receive is
  // still pending at the close.
  device.EndDelay.reset();
  device.QueuePress(Pattern(1));
  RemoteDataBlock buffer{};
  ASSERT_TRUE(link.MyComReceiveAsync(buffer));
  EXPECT_TRUE(link.MyComClose());
  EXPECT_FALSE(port.IsOpen());
  // The exception shows that the record outlived the close, since MyComWaitAsync does nothing
  // without one. The record is dropped even though the call raises.
  EXPECT_THROW(link.MyComWaitAsync(), SerialError);
  EXPECT_FALSE(link.HasPendingEndRead());
}

TEST_F(DeviceLinkTest, DummySendClearsWhatTheDeviceSaid) {
  OpenPrepared(1000);
  link.MyComDummySend();
  EXPECT_EQ(port.Written(), (std::vector<std::uint8_t>{0x00, 'i'}));
  // The zero byte goes out at once and the "i" 100 ms later. Another 100 ms pass before the read,
  // which therefore starts at tick 1200.
  EXPECT_EQ(TicksOf(port, Call::kWrite), (std::vector<std::uint32_t>{1000, 1100}));
  const auto reads = port.EventsOf(Call::kRead);
  ASSERT_EQ(reads.size(), 1U);
  EXPECT_EQ(reads[0].count, 255);
  EXPECT_EQ(reads[0].bytes, Bytes("O"));
  // The read lasts its whole time-out: 255 bytes never come.
  EXPECT_EQ(clock.TickCount(), 1200U + 1000U);
  EXPECT_EQ(port.UnreadInput(), 0U);
}

struct LedCase {
  const char* name;
  // How many requests the device answers with "yes"; the first other answer ends the loop, so one
  // more request is expected than this number.
  int yesAnswers;
  int expectedRequests;
};

class LedFlashTest : public DeviceLinkTest, public ::testing::WithParamInterface<LedCase> {};

TEST_P(LedFlashTest, RepeatsTheRequestWhileTheDeviceAnswersYes) {
  OpenPrepared(1000);
  device.YesToLed = GetParam().yesAnswers;
  link.MyComLedFlash();
  EXPECT_EQ(device.LedRequests(), GetParam().expectedRequests);
  // Each request comes after a 100 ms pause, and its reply is read 100 ms later.
  std::vector<std::uint32_t> writes;
  std::vector<std::uint32_t> reads;
  // For three requests the writes fall on ticks 1100, 1300 and 1500 and the reads on 1200, 1400
  // and 1600. The replies are there already, so the reads take no time.
  for (int i = 0; i < GetParam().expectedRequests; ++i) {
    writes.push_back(1000U + 100U + 200U * static_cast<std::uint32_t>(i));
    reads.push_back(writes.back() + 100U);
  }
  EXPECT_EQ(TicksOf(port, Call::kWrite), writes);
  EXPECT_EQ(TicksOf(port, Call::kRead), reads);
}

INSTANTIATE_TEST_SUITE_P(Answers, LedFlashTest,
                         ::testing::Values(LedCase{"AcknowledgedAtOnce", 0, 1},
                                           LedCase{"YesTwice", 2, 3}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DeviceLinkTest, LedFlashEndsOnSilenceOrAnyOtherByte) {
  OpenPrepared(1000);
  // Without a responder nothing answers the request, which lets the read run into its time-out.
  port.SetResponder(nullptr);
  link.MyComLedFlash();
  EXPECT_EQ(port.Written(), Bytes("i"));
  // Silence: the reply read waited its whole time-out.
  EXPECT_EQ(clock.TickCount(), 1000U + 200U + 1000U);

  // Only "yes" leads to another request. "E" is neither that nor the usual "O", and still just one
  // more "i" is written.
  port.SetResponder([](FakeSerialPort& p, std::uint8_t) { p.QueueInput("E"); });
  link.MyComLedFlash();
  EXPECT_EQ(port.Written(), Bytes("ii"));
}

TEST_F(DeviceLinkTest, ReceiveAsyncFetchesTheBlockAndStartsTheEndMarkerRead) {
  OpenPrepared(10000);
  const RemoteDataBlock signal = Pattern(3);
  device.QueuePress(signal, 2000);
  RemoteDataBlock buffer{};
  ASSERT_TRUE(link.MyComReceiveAsync(buffer));
  EXPECT_EQ(buffer, signal);
  EXPECT_EQ(port.Written(), Bytes("r"));
  // In order: the pauses before the "r", before reading "Y", before reading "S", before reading
  // the block and before starting the end marker read. The wait for the button is part of a read
  // and not a sleep.
  EXPECT_EQ(clock.Sleeps(), (std::vector<int>{100, 100, 100, 125, 150}));

  const auto reads = port.EventsOf(Call::kRead);
  // A read is recorded with the tick at which it ended. The "S" read starts at 1300 but carries
  // 3100, because the "r" went out at 1100 and the press follows 2000 ms later.
  ASSERT_EQ(reads.size(), 3U);
  EXPECT_EQ(reads[0].bytes, Bytes("Y"));
  EXPECT_EQ(reads[0].tick, 1200U);
  // The "S" waits for the button: it came 2000 ms after the "r".
  EXPECT_EQ(reads[1].bytes, Bytes("S"));
  EXPECT_EQ(reads[1].tick, 1100U + 2000U);
  EXPECT_EQ(reads[2].count, 240);
  EXPECT_EQ(reads[2].tick, 3100U + 125U);
  const auto starts = port.EventsOf(Call::kStartAsyncRead);
  ASSERT_EQ(starts.size(), 1U);
  EXPECT_EQ(starts[0].tick, 3225U + 150U);
  // Only the single end marker is left to the asynchronous read; the 240 data bytes are already in
  // the buffer.
  EXPECT_EQ(starts[0].count, 1);
  ASSERT_TRUE(link.HasPendingEndRead());

  link.KThdComp4Execute();
  const auto waits = port.EventsOf(Call::kWaitAsync);
  ASSERT_EQ(waits.size(), 1U);
  EXPECT_EQ(waits[0].bytes, Bytes("E"));
  // The waiter leaves the record to the loop.
  EXPECT_TRUE(link.HasPendingEndRead());
  link.ReleasePendingEndRead();
  EXPECT_FALSE(link.HasPendingEndRead());
}

TEST_F(DeviceLinkTest, NoButtonWithinTheTimeOutLeavesTheBufferUntouched) {
  OpenPrepared(10000);
  RemoteDataBlock buffer;
  // A fill other than zero would reveal a receive that clears the buffer before it has data.
  buffer.fill(0xAA);
  EXPECT_FALSE(link.MyComReceiveAsync(buffer));
  RemoteDataBlock untouched;
  untouched.fill(0xAA);
  EXPECT_EQ(buffer, untouched);
  const auto reads = port.EventsOf(Call::kRead);
  ASSERT_EQ(reads.size(), 2U);
  EXPECT_TRUE(reads[1].bytes.empty());
  // Three pauses of 100 ms bring the clock to 1300, where the read for "S" starts; it then lasts
  // the whole 10000 ms.
  EXPECT_EQ(reads[1].tick, 1300U + 10000U);
  EXPECT_FALSE(link.HasPendingEndRead());
  EXPECT_TRUE(port.EventsOf(Call::kStartAsyncRead).empty());
}

TEST_F(DeviceLinkTest, ShortBlockKeepsTheBytesThatCameAndStartsNoEndRead) {
  OpenPrepared(10000);
  // The device sends 200 of the 240 bytes, so the block read ends with its time-out. What came is
  // kept and the rest of the buffer stays zero.
  device.DataBytes = 200;
  const RemoteDataBlock signal = Pattern(5);
  device.QueuePress(signal);
  RemoteDataBlock buffer{};
  EXPECT_FALSE(link.MyComReceiveAsync(buffer));
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], i < 200 ? signal[i] : 0) << "byte " << i;
  }
  EXPECT_FALSE(link.HasPendingEndRead());
  EXPECT_TRUE(port.EventsOf(Call::kStartAsyncRead).empty());
}

TEST_F(DeviceLinkTest, ReceiveStopsAtAWrongReply) {
  OpenPrepared(1000);
  // Answers "O" where the exchange expects "Y". One read and two pauses show that it stops there
  // and does not go on to wait for the button.
  port.SetResponder([](FakeSerialPort& p, std::uint8_t) { p.QueueInput("O"); });
  RemoteDataBlock buffer{};
  EXPECT_FALSE(link.MyComReceiveAsync(buffer));
  EXPECT_EQ(port.EventsOf(Call::kRead).size(), 1U);
  EXPECT_EQ(clock.Sleeps(), (std::vector<int>{100, 100}));
}

TEST_F(DeviceLinkTest, SynchronousReceiveNeedsTheEndMarker) {
  OpenPrepared(1000);
  const RemoteDataBlock signal = Pattern(9);
  device.QueuePress(signal);
  RemoteDataBlock buffer{};
  EXPECT_TRUE(link.MyComReceive(buffer));
  EXPECT_EQ(buffer, signal);
  EXPECT_FALSE(link.HasPendingEndRead());
  // The pause of 150 ms before an asynchronous read is missing, because here the end marker is
  // read within the call.
  EXPECT_EQ(clock.Sleeps(), (std::vector<int>{100, 100, 100, 125}));

  device.EndDelay.reset();
  device.QueuePress(signal);
  // The block arrives in full, yet the result is false: without the end marker a synchronous
  // receive does not count as complete.
  EXPECT_FALSE(link.MyComReceive(buffer));
}

TEST_F(DeviceLinkTest, WaitAsyncWaitsForTheEndMarkerAndReleasesTheRecord) {
  OpenPrepared(10000);
  device.QueuePress(Pattern(2));
  RemoteDataBlock buffer{};
  ASSERT_TRUE(link.MyComReceiveAsync(buffer));
  link.MyComWaitAsync();
  EXPECT_FALSE(link.HasPendingEndRead());
  EXPECT_EQ(port.UnreadInput(), 0U);
  // Without a pending read it does nothing.
  link.MyComWaitAsync();
  // The count stays at one, so the second call did not reach the port.
  EXPECT_EQ(port.EventsOf(Call::kWaitAsync).size(), 1U);
}

TEST_F(DeviceLinkTest, WaitAbortRequestEndsTheEndMarkerWaitAndTheWaiterSwallowsIt) {
  OpenPrepared(10000);
  device.EndDelay.reset();
  device.QueuePress(Pattern(4));
  RemoteDataBlock buffer{};
  ASSERT_TRUE(link.MyComReceiveAsync(buffer));
  std::atomic<bool> ended{false};
  std::thread waiter([&] {
    // The aborted wait must not raise out of this call: an exception that left the thread would
    // end the test process.
    link.KThdComp4Execute();
    ended = true;
  });
  // Every wait clears the request when it begins, so ask until the waiter has gone.
  while (!ended) {
    link.RequestWaitAbort();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  waiter.join();
  const auto waits = port.EventsOf(Call::kWaitAsync);
  ASSERT_EQ(waits.size(), 1U);
  // No bytes means that the wait ended through the request and not through a marker. The record is
  // still there, since the waiter never releases it.
  EXPECT_TRUE(waits[0].bytes.empty());
  EXPECT_TRUE(link.HasPendingEndRead());
}

TEST_F(DeviceLinkTest, AbortReceiveActsOnlyWhileReceiving) {
  OpenPrepared(10000);
  link.AbortReceive();
  EXPECT_TRUE(port.EventsOf(Call::kAbortAll).empty());

  // A device that never sends "S": the read blocks until the abort.
  device.NoStart = true;
  // Makes a read without input hold its thread instead of running through the time-out in virtual
  // time, so there is a read in progress to abort.
  port.SetBlockWhenStarved(true);
  link.BeginReceiving();
  std::optional<std::string> error;
  std::thread receiver([&] {
    RemoteDataBlock buffer{};
    try {
      link.MyComReceiveAsync(buffer);
    } catch (const SerialError& e) {
      error = e.what();
    }
  });
  // An abort sent earlier could come before the read it is meant to end, and the receiver would
  // then stay blocked.
  while (!port.HasBlockedRead())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  link.AbortReceive();
  receiver.join();
  EXPECT_TRUE(error.has_value());
  // Exactly one abort reached the port, so the call made before BeginReceiving was dropped and not
  // saved up.
  EXPECT_EQ(port.EventsOf(Call::kAbortAll).size(), 1U);
}

struct TransmitCase {
  int channel;
  bool sent;
};

class TransmitTest : public DeviceLinkTest, public ::testing::WithParamInterface<TransmitCase> {};

TEST_P(TransmitTest, SendsTheChannelAndTheBlockOnlyForChannelsZeroToThree) {
  OpenPrepared(1000);
  const RemoteDataBlock signal = Pattern(11);
  const int channel = GetParam().channel;
  EXPECT_EQ(link.MyComTransmit(channel, signal), GetParam().sent);
  // For a refused channel not even the "t" may go out, since the device would then be waiting for
  // the rest of the command.
  if (!GetParam().sent) {
    EXPECT_TRUE(port.Written().empty());
    return;
  }
  // The channel travels as a digit counted from 1: channel 0 is sent as '1' and channel 3 as '4'.
  std::vector<std::uint8_t> expected{'t', static_cast<std::uint8_t>('1' + channel)};
  expected.insert(expected.end(), signal.begin(), signal.end());
  EXPECT_EQ(port.Written(), expected);
  EXPECT_EQ(device.TransmitChannel(), channel);
  EXPECT_EQ(device.Transmitted(), signal);
  // Unlike receiving and the LED request, transmitting makes no pauses between its steps.
  EXPECT_TRUE(clock.Sleeps().empty());
}

INSTANTIATE_TEST_SUITE_P(Channels, TransmitTest,
                         ::testing::Values(TransmitCase{-1, false}, TransmitCase{0, true},
                                           TransmitCase{3, true}, TransmitCase{4, false}),
                         [](const auto& testInfo) {
                           return "Channel" + testing::Spelled(testInfo.param.channel);
                         });

TEST_F(DeviceLinkTest, TransmitFailsWithoutTheEndMarker) {
  OpenPrepared(1000);
  // Accepts the command and the channel but never sends an "E". Having written everything is not
  // enough for success; the device has to confirm the end.
  port.SetResponder([](FakeSerialPort& p, std::uint8_t byte) {
    if (byte == 't' || byte == '1')
      p.QueueInput("Y");
  });
  EXPECT_FALSE(link.MyComTransmit(0, Pattern(1)));
}

TEST_F(DeviceLinkTest, ErrorsOfTheSerialLayerPropagateOutOfTheExchanges) {
  OpenPrepared(1000);
  // The port is not closed in between, so each exchange meets the vanished device by itself.
  // SerialError keeps this apart from false, which stands for a device that answers wrongly or not
  // at all.
  port.Vanish();
  RemoteDataBlock buffer{};
  EXPECT_THROW(link.MyComLedFlash(), SerialError);
  EXPECT_THROW(link.MyComReceiveAsync(buffer), SerialError);
  EXPECT_THROW(link.MyComTransmit(0, buffer), SerialError);
}

}  // namespace
}  // namespace velmora
