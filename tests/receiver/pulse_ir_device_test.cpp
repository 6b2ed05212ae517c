// The kernel IR device's rules over a scripted pulse port: presses in reads of any size, the
// quiet that ends a press, the receive time-out it owns only while it receives, lost samples,
// a device that vanishes, a stream that ends, aborts, recordings read as devices, what an
// opening that fails says, and sending.
#include "receiver/pulse_ir_device.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "infrared/converted_block.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_pulse_port.h"
#include "support/fakes/owner_thread_dispatcher.h"
#include "support/ir_test_presses.h"

namespace velmora {
namespace {

using testing::NecPress;
using testing::ScriptedPulseDevice;
using testing::Words;

constexpr const char* kPath = "/dev/lirc0";

PulseFeatures Receiver() {
  PulseFeatures features;
  features.ReceiveRaw = true;
  features.SetReceiveTimeout = true;
  return features;
}

PulseFeatures Transceiver() {
  PulseFeatures features = Receiver();
  features.SendPulses = true;
  features.SetCarrier = true;
  return features;
}

std::vector<std::uint8_t> Bytes(const std::vector<PulseSample>& samples) {
  const std::string text = testing::Bytes(Words(samples));
  return {text.begin(), text.end()};
}

class PulseIrDeviceTest : public ::testing::Test {
 protected:
  std::unique_ptr<PulseIrDevice> Make(PulseSource source = PulseSource::kKernel,
                                      ScriptedPulseDevice* other = nullptr) {
    return std::make_unique<PulseIrDevice>(
        source, std::make_unique<testing::FakePulsePort>(other ? *other : device),
        [] {
          return IrDeviceChoice{1, kPath};
        },
        IrDeviceContext{clock, ui, [this](std::string_view line) { log.emplace_back(line); },
                        [this] { return converted; }});
  }
  static std::vector<RemoteDataBlock> ReceiveAll(IIrDevice& device, IrReceiveResult& last) {
    std::vector<RemoteDataBlock> blocks;
    for (int i = 0; i < 20; ++i) {
      RemoteDataBlock block{};
      const IrReceiveOutcome outcome = device.Receive(block);
      last = outcome.What;
      if (outcome.What != IrReceiveResult::kSignal)
        break;
      blocks.push_back(block);
    }
    return blocks;
  }

  ScriptedPulseDevice device;
  std::shared_ptr<const ConvertedRecording> converted;  // given to the devices made
  testing::FakeClock clock;
  testing::OwnerThreadDispatcher ui;
  std::vector<std::string> log;
};

// Two presses of different buttons, then nothing: the device gives the blocks a recording of
// the same samples gives, however the reads cut the samples, and then waits without a limit
// but its idle one.
TEST_F(PulseIrDeviceTest, PressesInChunksOfAnySizeGiveTheRecordingsBlocks) {
  std::vector<PulseSample> samples = NecPress(0x00FF, 1);
  const std::vector<PulseSample> second = NecPress(0x807F, 2);
  samples.insert(samples.end(), second.begin(), second.end());
  const std::vector<RemoteDataBlock> expected = testing::CaptureBlocks(samples);
  ASSERT_EQ(expected.size(), 2U);
  ASSERT_NE(expected[0], expected[1]);
  for (const std::size_t chunk : {1U, 3U, 4U, 7U, 4096U}) {
    SCOPED_TRACE(chunk);
    ScriptedPulseDevice chunked;
    chunked.Features = Receiver();
    chunked.QueueWords(Words(samples), chunk);
    chunked.Reads.insert(chunked.Reads.begin() + std::min<long>(2, std::ssize(chunked.Reads) - 1),
                         {{}, PulseRead::What::kWouldBlock, {}});
    const auto pulses = Make(PulseSource::kKernel, &chunked);
    ASSERT_TRUE(pulses->Open());
    pulses->PrepareReception();
    IrReceiveResult last{};
    EXPECT_EQ(ReceiveAll(*pulses, last), expected);
    EXPECT_EQ(last, IrReceiveResult::kNothing);
    ASSERT_FALSE(chunked.WaitLimits.empty());
    EXPECT_EQ(chunked.WaitLimits.back(), PulseIrDevice::kIdleReceiveLimit);
  }
}

// A press is given out from the time-outs of the waits alone: a receiver that sends no
// time-out sample still ends the press when the line stays quiet.
TEST_F(PulseIrDeviceTest, QuietWaitsEndAPressWithoutATimeoutSample) {
  std::vector<PulseSample> samples = NecPress(0x00FF, 3);
  std::erase_if(samples, [](const PulseSample& s) { return s.Kind == PulseKind::kTimeout; });
  device.Features.ReceiveRaw = true;
  device.QueueWords(Words(samples), 64);
  const auto pulses = Make();
  pulses->Open();
  RemoteDataBlock block{};
  EXPECT_EQ(pulses->Receive(block).What, IrReceiveResult::kSignal);
  EXPECT_EQ(block, testing::CaptureBlocks(NecPress(0x00FF, 3)).at(0));
  ASSERT_FALSE(device.WaitLimits.empty());
  EXPECT_LT(device.WaitLimits.front(), PulseIrDevice::kIdleReceiveLimit);
}

// The receive time-out is the device's, shared with every other program: ours (within the
// driver's range) only from the reception's start to the closing, and what was there before
// put back then, unless another program has set its own meanwhile.
TEST_F(PulseIrDeviceTest, TheReceiveTimeOutIsOursOnlyWhileWeReceive) {
  device.Features = Transceiver();
  device.TimeoutRange = {{50000, 1250000}};
  device.Timeout = 60000;
  const auto pulses = Make();
  pulses->Open();
  EXPECT_EQ(device.Timeout, 60000U) << "an opening to send does not change it";
  EXPECT_TRUE(device.Asked("raw mode"));
  pulses->PrepareReception();
  EXPECT_EQ(device.Timeout, 50000U);
  pulses->Close();
  EXPECT_EQ(device.Timeout, 60000U);

  device.TimeoutRange = {{1000, 1250000}};
  pulses->Open();
  pulses->PrepareReception();
  EXPECT_EQ(device.Timeout, PulseIrDevice::kKernelReceiveTimeout);
  device.Timeout = 90000;  // ir-keytable, while we wait
  pulses->Close();
  EXPECT_EQ(device.Timeout, 90000U);

  // Two readers of ours on one device, closed in either order, leave the first one's find.
  for (const bool firstClosesFirst : {true, false}) {
    SCOPED_TRACE(firstClosesFirst);
    device.Timeout = 125000;
    const auto first = Make();
    const auto second = Make();
    first->Open();
    first->PrepareReception();
    second->Open();
    second->PrepareReception();
    (firstClosesFirst ? first : second)->Close();
    (firstClosesFirst ? second : first)->Close();
    EXPECT_EQ(device.Timeout, 125000U);
  }

  // A driver without the ability, or one that cannot say its own, is left alone.
  for (const bool able : {false, true}) {
    SCOPED_TRACE(able);
    device.Settings.clear();
    device.Features.SetReceiveTimeout = able;
    device.Timeout = able ? std::nullopt : std::optional<std::uint32_t>(125000);
    pulses->Open();
    pulses->PrepareReception();
    pulses->Close();
    EXPECT_TRUE(std::none_of(device.Settings.begin(), device.Settings.end(),
                             [](const std::string& s) { return s.starts_with("timeout"); }));
  }
}

// What an opening that fails says: the path and the reason in the user's terms, busy where
// another program holds it, and nothing left open.
TEST_F(PulseIrDeviceTest, AFailedOpeningSaysWhyAndLeavesNothingOpen) {
  struct Case {
    const char* Name;
    PulseSource Source;
    PulseOpenFault Fault;
    const char* Group;
    bool FeaturesFail;
    bool RawModeFails;
    const char* Says;
    const char* DoesNotSay;
    bool Busy;
  };
  const Case cases[] = {
      {"Missing", PulseSource::kKernel, PulseOpenFault::kMissing, "", false, false,
       "no such device", nullptr, false},
      {"MissingRecording", PulseSource::kCaptureFile, PulseOpenFault::kMissing, "", false, false,
       "no such file", nullptr, false},
      {"Denied", PulseSource::kKernel, PulseOpenFault::kDenied, "video", false, false,
       "permission denied (the device belongs to group 'video'", nullptr, false},
      {"DeniedToRoot", PulseSource::kKernel, PulseOpenFault::kDenied, "root", false, false,
       "permission denied", "group", false},
      {"Busy", PulseSource::kKernel, PulseOpenFault::kBusy, "", false, false, "busy", nullptr,
       true},
      {"NoRecording", PulseSource::kCaptureFile, PulseOpenFault::kNotRegularFile, "", false, false,
       "not a regular file", nullptr, false},
      {"Other", PulseSource::kSampleStream, PulseOpenFault::kOther, "", false, false,
       "Input/output error", nullptr, false},
      {"NotLirc", PulseSource::kKernel, PulseOpenFault::kOther, "", true, false,
       "not a kernel IR (lirc) device: Inappropriate ioctl", nullptr, false},
      {"NoRawMode", PulseSource::kKernel, PulseOpenFault::kOther, "", false, true,
       "cannot receive raw pulses: Invalid argument", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptedPulseDevice failing;
    failing.Features = Receiver();
    if (c.FeaturesFail)
      failing.FeaturesFailure = "Inappropriate ioctl for device";
    else if (c.RawModeFails)
      failing.RawModeFailure = "Invalid argument";
    else
      failing.OpenFailure = PulseOpenFailure{c.Fault, "Input/output error", c.Group};
    const auto pulses = Make(c.Source, &failing);
    try {
      pulses->Open();
      ADD_FAILURE() << "opened";
    } catch (const IrDeviceError& error) {
      const std::string what = error.what();
      EXPECT_TRUE(what.starts_with(std::string(kPath) + ": ")) << what;
      EXPECT_NE(what.find(c.Says), std::string::npos) << what;
      if (c.DoesNotSay) {
        EXPECT_EQ(what.find(c.DoesNotSay), std::string::npos) << what;
      }
      EXPECT_EQ(error.Busy(), c.Busy);
    }
    EXPECT_FALSE(pulses->IsOpen());
    EXPECT_EQ(failing.OpenPorts, 0);
  }
}

// A recording is read whole at the opening and the port let go; its blocks are given out,
// then the end of the input. A read that asks to wait and a stop while it is read end the
// opening with the reason, nothing left open.
TEST_F(PulseIrDeviceTest, ARecordingIsReadWholeOrRefusedAtOnce) {
  const std::vector<PulseSample> samples = NecPress(0x00FF, 9);
  device.QueueBytes(Bytes(samples), 100);
  device.QueueEnd();
  const auto recording = Make(PulseSource::kCaptureFile);
  ASSERT_TRUE(recording->Open());
  EXPECT_TRUE(recording->IsOpen());
  EXPECT_EQ(device.OpenPorts, 0);
  IrReceiveResult last{};
  EXPECT_EQ(ReceiveAll(*recording, last), testing::CaptureBlocks(samples));
  EXPECT_EQ(last, IrReceiveResult::kEndOfInput);
  EXPECT_TRUE(device.Settings.empty());
  EXPECT_FALSE(recording->Capabilities().CanTransmit);

  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped);
    ScriptedPulseDevice file;
    file.QueueBytes(Bytes(samples), 100);
    if (!stopped)
      file.Reads.insert(file.Reads.begin() + 1,
                        {{}, PulseRead::What::kWouldBlock, "Resource temporarily unavailable"});
    file.QueueEnd();
    const auto refused = Make(PulseSource::kCaptureFile, &file);
    if (stopped)
      refused->Abort();
    try {
      refused->Open();
      ADD_FAILURE() << "opened";
    } catch (const IrDeviceError& error) {
      EXPECT_NE(
          std::string(error.what()).find(stopped ? "aborted" : "Resource temporarily unavailable"),
          std::string::npos)
          << error.what();
    }
    EXPECT_FALSE(refused->IsOpen());
    EXPECT_EQ(file.OpenPorts, 0);
  }
}

// A recording that its chooser has read and converted already is received as given, its
// file left unread; one given for another path changes nothing.
TEST_F(PulseIrDeviceTest, ARecordingGivenConvertedIsNotReadAgain) {
  const std::vector<PulseSample> samples = NecPress(0x00FF, 9);
  device.QueueBytes(Bytes(samples), 100);
  device.QueueEnd();
  const std::size_t unread = device.Reads.size();
  std::vector<RemoteDataBlock> given = testing::CaptureBlocks(NecPress(0x807F, 2));
  given.push_back(given.front());
  ASSERT_NE(given.front(), testing::CaptureBlocks(samples).front());
  IrReceiveResult last{};

  converted = std::make_shared<const ConvertedRecording>(ConvertedRecording{kPath, given});
  const auto recording = Make(PulseSource::kCaptureFile);
  ASSERT_TRUE(recording->Open());
  EXPECT_EQ(ReceiveAll(*recording, last), given);
  EXPECT_EQ(last, IrReceiveResult::kEndOfInput);
  EXPECT_EQ(device.Reads.size(), unread) << "the file was read";
  recording->Close();
  EXPECT_FALSE(recording->IsOpen());

  converted = std::make_shared<const ConvertedRecording>(ConvertedRecording{"/elsewhere", given});
  const auto other = Make(PulseSource::kCaptureFile);
  ASSERT_TRUE(other->Open());
  EXPECT_EQ(ReceiveAll(*other, last), testing::CaptureBlocks(samples));
}

// Lost samples make the press they fell in unreadable: it is dropped, and the next press is
// received as always.
TEST_F(PulseIrDeviceTest, AnOverflowDropsItsPressOnly) {
  std::vector<PulseSample> first = NecPress(0x00FF, 4);
  first.insert(first.begin() + static_cast<long>(first.size() / 2), {PulseKind::kOverflow, 0});
  const std::vector<PulseSample> second = NecPress(0x807F, 5);
  std::vector<PulseSample> samples = first;
  samples.insert(samples.end(), second.begin(), second.end());
  device.Features = Receiver();
  device.QueueWords(Words(samples), 4096);
  const auto pulses = Make();
  pulses->Open();
  IrReceiveResult last{};
  EXPECT_EQ(ReceiveAll(*pulses, last), testing::CaptureBlocks(second));
}

// However a kernel device vanishes (in the middle of a press, or while the line is quiet), the
// receive ends as gone, naming the device, and a half press gives no block.
TEST_F(PulseIrDeviceTest, AVanishedDeviceEndsTheReceiveAsGone) {
  struct Case {
    const char* Name;
    std::optional<ScriptedPulseDevice::ReadStep> Read;
    std::optional<PulseWait> Wait;
    const char* Says;
  };
  PulseWait failedWait;
  failedWait.Error = "Bad file descriptor";
  PulseWait errorCondition;
  errorCondition.Failed = true;
  PulseWait hungUp;
  hungUp.HangUp = true;
  const Case cases[] = {
      {"ReadFails", ScriptedPulseDevice::ReadStep{{}, PulseRead::What::kFailed, "No such device"},
       std::nullopt, "No such device"},
      {"ReadEnds", ScriptedPulseDevice::ReadStep{{}, PulseRead::What::kEnd, {}}, std::nullopt,
       "the device is gone"},
      {"WaitFails", std::nullopt, failedWait, "Bad file descriptor"},
      {"ErrorCondition", std::nullopt, errorCondition, "the device failed"},
      {"HungUp", std::nullopt, hungUp, "the device is gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScriptedPulseDevice vanishing;
    vanishing.Features = Receiver();
    std::vector<PulseSample> half = NecPress(0x00FF, 6);
    half.resize(half.size() / 2);
    vanishing.QueueWords(Words(half), 16);
    if (c.Read)
      vanishing.Reads.push_back(*c.Read);
    // A wait that fails comes first, while nothing is there to read.
    vanishing.NextWait = c.Wait;
    if (c.Wait)
      vanishing.Reads.clear();
    const auto pulses = Make(PulseSource::kKernel, &vanishing);
    pulses->Open();
    RemoteDataBlock block{};
    const IrReceiveOutcome outcome = pulses->Receive(block);
    EXPECT_EQ(outcome.What, IrReceiveResult::kDeviceGone);
    EXPECT_EQ(outcome.Reason, std::string(kPath) + ": " + c.Says);
    EXPECT_EQ(block, RemoteDataBlock{});
  }
}

// A FIFO of samples ends when its writer closes: the press in progress is given out, then
// the end of the input; nothing is ever set on a stream.
TEST_F(PulseIrDeviceTest, AStreamsEndGivesItsLastPressThenTheEnd) {
  std::vector<PulseSample> samples = NecPress(0x807F, 7);
  // Cut before the time-out sample: only the end of the stream ends the press.
  samples.pop_back();
  device.QueueWords(Words(samples), 100);
  device.QueueEnd();
  const auto pulses = Make(PulseSource::kSampleStream);
  pulses->Open();
  pulses->PrepareReception();
  IrReceiveResult last{};
  EXPECT_EQ(ReceiveAll(*pulses, last).size(), 1U);
  EXPECT_EQ(last, IrReceiveResult::kEndOfInput);
  EXPECT_TRUE(device.Settings.empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(PulseIrDeviceTest, AnAbortEndsEveryReceiveUntilReset) {
  device.Features = Receiver();
  device.QueueWords(Words(NecPress(0x00FF, 8)), 4096);
  const auto pulses = Make();
  pulses->Open();
  pulses->Abort();
  RemoteDataBlock block{};
  EXPECT_EQ(pulses->Receive(block).What, IrReceiveResult::kAborted);
  EXPECT_EQ(pulses->Receive(block).What, IrReceiveResult::kAborted);
  EXPECT_THROW(pulses->PrepareReception(), IrDeviceError);
  pulses->ResetAbort();
  EXPECT_EQ(pulses->Receive(block).What, IrReceiveResult::kSignal);
}

TEST_F(PulseIrDeviceTest, ADeviceWithoutRawReceptionRefusesReception) {
  device.Features.SendPulses = true;
  const auto pulses = Make();
  ASSERT_TRUE(pulses->Open());
  EXPECT_FALSE(device.Asked("raw mode"));
  EXPECT_THROW(pulses->PrepareReception(), IrDeviceError);
}

TEST_F(PulseIrDeviceTest, TheLedIsSaidToBeMissingOnce) {
  device.Features = Receiver();
  const auto pulses = Make();
  for (int i = 0; i < 2; ++i) {
    pulses->Open();
    pulses->PrepareReception();
    pulses->Close();
  }
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) { return line.find("LED") != line.npos; }),
            1);
  EXPECT_FALSE(pulses->Capabilities().CanFlashLed);
}

// Sending writes the block's frame in pulse mode with its carrier (where the device can set
// one), all of it at once; what the device does not take or refuses is reported.
TEST_F(PulseIrDeviceTest, TransmitSendsTheFramesDurationsWithItsCarrier) {
  const RemoteDataBlock block = testing::CaptureBlocks(NecPress(0x00FF, 9)).at(0);
  const std::optional<TransmitSignal> signal = SignalForSending(block);
  ASSERT_TRUE(signal);
  device.Features = Transceiver();
  const auto pulses = Make();
  const IrDeviceCapabilities can = pulses->Capabilities();
  EXPECT_TRUE(can.CanTransmit);
  EXPECT_EQ(can.Channels, 1);
  EXPECT_FALSE(pulses->Transmit(0, block)) << "not open";
  pulses->Open();
  EXPECT_TRUE(pulses->Transmit(0, block));
  ASSERT_EQ(device.Sent.size(), 1U);
  EXPECT_EQ(device.Sent[0], signal->Durations);
  EXPECT_EQ(device.Sent[0].size() % 2, 1U);
  EXPECT_TRUE(device.Asked("pulse mode"));
  EXPECT_TRUE(device.Asked("carrier " + std::to_string(signal->CarrierHz)));

  EXPECT_FALSE(pulses->Transmit(1, block));
  device.Whole = false;
  EXPECT_FALSE(pulses->Transmit(0, block));
  device.SendFailure = "No such device";
  EXPECT_THROW(pulses->Transmit(0, block), IrDeviceError);
  // A block of the serial device holds no frame to send.
  RemoteDataBlock serial{};
  serial.fill(0x5A);
  device.SendFailure.reset();
  EXPECT_THROW(pulses->Transmit(0, serial), IrDeviceError);

  // A device with a fixed carrier is not asked for one.
  device.Settings.clear();
  device.Features.SetCarrier = false;
  pulses->Close();
  pulses->Open();
  pulses->Transmit(0, block);
  EXPECT_TRUE(device.Asked("pulse mode"));
  EXPECT_FALSE(device.Asked("carrier " + std::to_string(signal->CarrierHz)));
}

// A user allowed only to read still receives; sending then says why it cannot.
TEST_F(PulseIrDeviceTest, ReadOnlyAccessReceivesButCannotSend) {
  device.Features = Transceiver();
  device.WriteDenied = true;
  device.QueueWords(Words(NecPress(0x00FF, 1)), 4096);
  const auto pulses = Make();
  ASSERT_TRUE(pulses->Open());
  RemoteDataBlock block{};
  EXPECT_EQ(pulses->Receive(block).What, IrReceiveResult::kSignal);
  try {
    pulses->Transmit(0, block);
    ADD_FAILURE() << "sent";
  } catch (const IrDeviceError& error) {
    EXPECT_NE(std::string(error.what()).find("no permission to write"), std::string::npos);
  }
  EXPECT_TRUE(device.Sent.empty());
}

// What one device sends, another receives (through the modelled receiver: bias, jitter, the
// time-out sample) as a block that matches the one it was sent from, for a space-coded and a
// bi-phase remote.
TEST_F(PulseIrDeviceTest, ASentBlockIsReceivedAsTheSameBlock) {
  device.Features = Transceiver();
  const auto sender = Make();
  sender->Open();
  corpus::ReceiverModel model;
  corpus::PressGenerator receiver(model, 31);
  for (const std::uint64_t code : {0x00FFULL, 0x807FULL}) {
    SCOPED_TRACE(code);
    const RemoteDataBlock block = testing::CaptureBlocks(NecPress(code, 30)).at(0);
    device.Sent.clear();
    ASSERT_TRUE(sender->Transmit(0, block));
    ASSERT_EQ(device.Sent.size(), 1U);
    std::vector<PulseSample> received{{PulseKind::kSpace, kUnknownLongSpace}};
    for (const PulseSample& sample : receiver.Receive(device.Sent[0], 1.0))
      received.push_back(sample);
    received.push_back({PulseKind::kTimeout, model.ReceiverTimeout});
    const std::vector<RemoteDataBlock> again = testing::CaptureBlocks(received);
    ASSERT_EQ(again.size(), 1U);
    // The fingerprint is all that the comparisons look at; a measured length may fall on the
    // other side of a grid line in the timing bytes.
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + kFingerprintBytes, again[0].begin()));
  }
}

// Whether a device can send is known before it opens: a receiver only cannot, and neither
// can a recording; a device that cannot even be looked at is not called one without a
// transmitter: sending goes on to the opening, whose error says what is wrong.
TEST_F(PulseIrDeviceTest, WhetherItCanSendIsKnownBeforeTheOpening) {
  device.Features = Receiver();
  EXPECT_FALSE(Make()->Capabilities().CanTransmit);
  EXPECT_FALSE(Make(PulseSource::kCaptureFile)->Capabilities().CanTransmit);
  EXPECT_EQ(device.OpenPorts, 0);
  device.OpenFailure = PulseOpenFailure{PulseOpenFault::kDenied, "Permission denied", "video"};
  const auto pulses = Make();
  EXPECT_TRUE(pulses->Capabilities().CanTransmit);
  EXPECT_THROW(pulses->Open(), IrDeviceError);
}

}  // namespace
}  // namespace velmora
