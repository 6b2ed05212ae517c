// A press becomes a block: one block for every press of a button whatever the receiver and
// the remote do to it, blocks far apart for different buttons, and a block that gives its
// frame back for the time chart and for sending.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "infrared/capture_conversion.h"
#include "infrared/converted_block.h"
#include "infrared/press_conversion.h"
#include "infrared/press_explanation.h"
#include "ir_corpus/capture_writer.h"
#include "ir_corpus/lirc_encoder.h"
#include "ir_corpus/receiver_model.h"
#include "matching/pair_comparison.h"
#include "test_remotes.h"

namespace velmora {
namespace {

using corpus::LircRemote;
using corpus::PressGenerator;
using corpus::ReceiverModel;

const LircRemote& Remote(const std::string& name) {
  static const std::map<std::string, LircRemote> remotes = [] {
    std::map<std::string, LircRemote> out;
    for (LircRemote& r : corpus::ParseLircdConf(testing::kTestRemotes, "test").Remotes)
      out[r.Name] = std::move(r);
    return out;
  }();
  return remotes.at(name);
}

ReceiverModel Clean() {
  ReceiverModel model;
  model.PulseBias = 0;
  model.Jitter = 0;
  model.Drift = 0;
  model.HoldProbability = 0;
  model.NoiseProbability = 0;
  return model;
}

// What the comparisons read of a block; the bytes after it hold the frame as measured.
std::vector<std::uint8_t> Fingerprint(const RemoteDataBlock& block) {
  return {block.begin(), block.begin() + kFingerprintBytes};
}

// The blocks of `presses` presses of one button as a capture holds them.
std::vector<RemoteDataBlock> Blocks(const LircRemote& remote, std::size_t code,
                                    const ReceiverModel& model, int presses,
                                    std::uint64_t seed = 7) {
  PressGenerator generator(model, seed);
  std::vector<PulseSample> samples;
  for (int p = 0; p < presses; ++p) {
    const auto press = generator.Press(remote, remote.Codes[code].Code, p);
    samples.insert(samples.end(), press.begin(), press.end());
  }
  const CaptureConversion converted = ConvertCapture(corpus::WriteMode2Text(samples));
  EXPECT_TRUE(converted.Ok()) << (converted.Error ? converted.Error->Text() : "");
  return converted.Blocks;
}

struct EffectCase {
  const char* Name;
  const char* Remote;
  ReceiverModel Model;
};

ReceiverModel With(void (*change)(ReceiverModel&)) {
  ReceiverModel model = Clean();
  change(model);
  return model;
}

class EveryPressOneBlock : public ::testing::TestWithParam<EffectCase> {};

TEST_P(EveryPressOneBlock, LikeTheUndisturbedPress) {
  const EffectCase& c = GetParam();
  const LircRemote& remote = Remote(c.Remote);
  for (std::size_t code = 0; code < remote.Codes.size(); ++code) {
    const RemoteDataBlock learned = Blocks(remote, code, Clean(), 1).at(0);
    const std::vector<RemoteDataBlock> later = Blocks(remote, code, c.Model, 24);
    ASSERT_EQ(later.size(), 24U) << remote.Codes[code].Name;
    for (std::size_t i = 0; i < later.size(); ++i)
      EXPECT_EQ(Fingerprint(later[i]), Fingerprint(learned))
          << remote.Codes[code].Name << " press " << i;
  }
}

// Each effect alone, strong, on the formats it matters to.
const EffectCase kEffects[] = {
    {"NecBias", "nec", With([](ReceiverModel& m) { m.PulseBias = 150; })},
    {"NecJitter", "nec", With([](ReceiverModel& m) { m.Jitter = 50; })},
    {"NecDrift", "nec", With([](ReceiverModel& m) { m.Drift = 0.01; })},
    {"NecRepeatCodes", "nec", With([](ReceiverModel& m) { m.HoldProbability = 1; })},
    {"NecNoiseBefore", "nec", With([](ReceiverModel& m) { m.NoiseProbability = 1; })},
    {"Rc5Toggles", "rc5", Clean()},
    {"Rc5BiasAndJitter", "rc5", With([](ReceiverModel& m) {
       m.PulseBias = 120;
       m.Jitter = 40;
     })},
    {"Rc5HeldFrames", "rc5", With([](ReceiverModel& m) { m.HoldProbability = 1; })},
    {"Rc6Toggles", "rc6", Clean()},
    {"Rc6BiasAndJitter", "rc6", With([](ReceiverModel& m) {
       m.PulseBias = 80;
       m.Jitter = 30;
     })},
    {"SonyTripleFrames", "sony", With([](ReceiverModel& m) { m.HoldProbability = 1; })},
    {"SonyBiasAndJitter", "sony", With([](ReceiverModel& m) {
       m.PulseBias = 150;
       m.Jitter = 50;
     })},
    {"AehaRepeatCodes", "aeha", With([](ReceiverModel& m) { m.HoldProbability = 1; })},
    {"AehaBiasAndJitter", "aeha", With([](ReceiverModel& m) {
       m.PulseBias = 100;
       m.Jitter = 40;
     })},
    {"UnknownBiasJitterDrift", "unknown", With([](ReceiverModel& m) {
       m.PulseBias = 100;
       m.Jitter = 40;
       m.Drift = 0.005;
     })},
    {"UnknownHeldAndNoise", "unknown", With([](ReceiverModel& m) {
       m.HoldProbability = 1;
       m.NoiseProbability = 1;
     })},
};

INSTANTIATE_TEST_SUITE_P(Effects, EveryPressOneBlock, ::testing::ValuesIn(kEffects),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(ConvertedBlocks, OfDifferentButtonsAreFarApartForBothComparisons) {
  std::vector<RemoteDataBlock> blocks;
  for (const char* name : {"nec", "rc5", "rc6", "sony", "aeha", "unknown"}) {
    const LircRemote& remote = Remote(name);
    for (std::size_t code = 0; code < remote.Codes.size(); ++code)
      blocks.push_back(Blocks(remote, code, Clean(), 1).at(0));
  }
  const ComparisonSettings settings;
  for (std::size_t a = 0; a < blocks.size(); ++a) {
    for (std::size_t b = a + 1; b < blocks.size(); ++b) {
      const PairComparison c =
          ComparePair(PackedPattern::From(blocks[a]), PackedPattern::From(blocks[b]), settings);
      EXPECT_FALSE(c.BitMatch) << a << " " << b;
      // Far below the safe match's 0.99255, not just under it.
      EXPECT_LT(c.Similarity, 0.95) << a << " " << b;
    }
  }
}

TEST(ConvertedBlocks, BeginWithOneLevelChangeAndAreRecognised) {
  const RemoteDataBlock block = Blocks(Remote("nec"), 0, Clean(), 1).at(0);
  EXPECT_EQ(block[0] & 0xC0, 0x80);  // bit 0 set, bit 1 clear: the first change at bit 1
  EXPECT_TRUE(IsConvertedBlock(block));
  RemoteDataBlock serial{};
  for (std::size_t i = 0; i < serial.size(); ++i)
    serial[i] = static_cast<std::uint8_t>(i * 37 + 11);
  EXPECT_FALSE(IsConvertedBlock(serial));
  EXPECT_FALSE(ConvertedFrameOf(serial).has_value());
  RemoteDataBlock spoilt = block;
  spoilt[150] ^= 1;
  EXPECT_FALSE(IsConvertedBlock(spoilt));
}

TEST(ConvertedBlocks, GiveTheFrameBackAtItsRealTimeScale) {
  const LircRemote& nec = Remote("nec");
  const std::optional<SnappedFrame> frame =
      ConvertedFrameOf(Blocks(nec, 0, ReceiverModel{}, 1).at(0));
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->Protocol, IrProtocol::kNec);
  EXPECT_EQ(frame->CarrierHz, 38000U);
  EXPECT_EQ(frame->Durations.size(), 67U);
  EXPECT_EQ(frame->Durations.front(), 9000U);
  EXPECT_EQ(frame->Durations[1], 4500U);

  const std::optional<SnappedFrame> unknown =
      ConvertedFrameOf(Blocks(Remote("unknown"), 0, ReceiverModel{}, 1).at(0));
  ASSERT_TRUE(unknown.has_value());
  const auto sent = corpus::EncodeLircFrame(Remote("unknown"), Remote("unknown").Codes[0].Code, 0);
  ASSERT_EQ(unknown->Durations.size(), sent.Durations.size());
  for (std::size_t i = 0; i < sent.Durations.size(); ++i) {
    // Measured lengths: within a receiver's bias and scatter of what was sent.
    EXPECT_NEAR(unknown->Durations[i], sent.Durations[i], 200.0) << i;
  }
}

TEST(ConvertedBlocks, SentAndCapturedAgainMatchTheFirst) {
  for (const char* name : {"nec", "rc5", "rc6", "sony", "aeha", "unknown"}) {
    const LircRemote& remote = Remote(name);
    for (std::size_t code = 0; code < remote.Codes.size(); ++code) {
      const RemoteDataBlock first = Blocks(remote, code, ReceiverModel{}, 1).at(0);
      const std::optional<TransmitSignal> signal = SignalForSending(first);
      ASSERT_TRUE(signal.has_value());
      ASSERT_EQ(signal->Durations.size() % 2, 1U);
      EXPECT_EQ(signal->CarrierHz, std::string(name) == "sony"           ? 40000U
                                   : std::string(name).starts_with("rc") ? 36000U
                                                                         : 38000U);
      PressGenerator receiver(ReceiverModel{}, 99);
      std::vector<PulseSample> samples = {{PulseKind::kSpace, 500000}};
      const auto received = receiver.Receive(signal->Durations, 1.0);
      samples.insert(samples.end(), received.begin(), received.end());
      samples.push_back({PulseKind::kTimeout, 125000});
      const CaptureConversion again = ConvertCapture(corpus::WriteIrCtlText(samples));
      ASSERT_EQ(again.Blocks.size(), 1U) << name;
      EXPECT_EQ(Fingerprint(again.Blocks[0]), Fingerprint(first)) << name << " " << code;
    }
  }
}

TEST(PressExplanation, NamesFramesLengthsProtocolAndBlock) {
  ReceiverModel model = Clean();
  model.HoldProbability = 1;
  PressGenerator generator(model, 3);
  const auto samples = generator.Press(Remote("nec"), Remote("nec").Codes[0].Code, 0);
  const CaptureConversion converted = ConvertCapture(corpus::WriteMode2Text(samples));
  ASSERT_EQ(converted.Presses.size(), 1U);
  const std::vector<std::string> lines = ExplainPress(converted.Presses[0]);
  const auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("frame 1: 34 pulses"));
  EXPECT_TRUE(has("(used)"));
  EXPECT_TRUE(has("repeat code"));
  EXPECT_TRUE(has("protocol: NEC, address 0x02, command 0x00"));
  EXPECT_TRUE(has("space lengths: 560 us"));
  EXPECT_TRUE(has("block:"));
}

TEST(FirstFullFrame, PassesOverRepeatCodesAndNoise) {
  IrPress press;
  press.Frames = {IrFrame{{200, 300, 150}, 40000},
                  IrFrame{std::vector<std::uint32_t>(67, 560), 40000},
                  IrFrame{{9000, 2250, 560}, 96000}};
  EXPECT_EQ(FirstFullFrame(press), 1U);
  press.Frames = {IrFrame{{200, 300, 150}, 40000}};
  EXPECT_EQ(FirstFullFrame(press), 0U);
  press.Frames = {IrFrame{{200}, 40000}};
  EXPECT_FALSE(FirstFullFrame(press).has_value());
}

}  // namespace
}  // namespace velmora
