// A press becomes a block: one block for every press of a button whatever the receiver and
// the remote do to it, blocks far apart for different buttons, and a block that gives its
// frame back for the time chart and for sending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "command_table/hex_codec.h"
#include "infrared/capture_conversion.h"
#include "infrared/converted_block.h"
#include "infrared/frame_choice.h"
#include "infrared/press_conversion.h"
#include "infrared/press_explanation.h"
#include "ir_corpus/capture_writer.h"
#include "ir_corpus/receiver_model.h"
#include "matching/pair_comparison.h"
#include "remote_files/lirc_encoder.h"
#include "test_remotes.h"

namespace velmora {
namespace {

using corpus::PressGenerator;
using corpus::ReceiverModel;

const LircRemote& Remote(const std::string& name) {
  return testing::TestRemote(name);
}

// The timing bytes of a converted block: a measured unit or length may fall on either side of a
// grid line there (one bit); every other byte follows from the identity alone.
constexpr std::size_t kTimingFrom = kFingerprintBytes + 4;
// Exclusive: the timing takes 16 bytes, from kFingerprintBytes + 4 up to and including
// kFingerprintBytes + 19.
constexpr std::size_t kTimingTo = kFingerprintBytes + 20;

// Where two blocks differ outside the timing bytes, "" when they are alike: "byte 93: 5c/5d".
std::string Differences(const RemoteDataBlock& a, const RemoteDataBlock& b) {
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && (i < kTimingFrom || i >= kTimingTo)) {
      char text[48];
      std::snprintf(text, sizeof text, "byte %zu: %02x/%02x ", i, a[i], b[i]);
      out += text;
    }
  }
  return out;
}

// The reference receiver. A default ReceiverModel is not the same thing: tests that want its
// ordinary settings write ReceiverModel{}.
ReceiverModel Clean() {
  ReceiverModel model;
  model.PulseBias = 0;
  model.Jitter = 0;
  model.Drift = 0;
  model.HoldProbability = 0;
  model.NoiseProbability = 0;
  return model;
}

// The blocks of `presses` presses of one button as a capture holds them.
std::vector<RemoteDataBlock> Blocks(const LircRemote& remote, std::size_t code,
                                    const ReceiverModel& model, int presses,
                                    std::uint64_t seed = 7) {
  // One generator serves all presses, so its random state runs on from press to press, while the
  // fixed seed starts each call from the same state.
  PressGenerator generator(model, seed);
  std::vector<PulseSample> samples;
  for (int p = 0; p < presses; ++p) {
    // The press number p is what lets toggling remotes change their toggle from press to press;
    // the toggle rows below use Clean() and have no other disturbance.
    const auto press = generator.Press(remote, remote.Codes[code].Code, p);
    samples.insert(samples.end(), press.begin(), press.end());
  }
  // All presses go into a single capture, so the conversion also has to find where one press ends
  // and the next begins.
  const CaptureConversion converted = ConvertCapture(corpus::WriteMode2Text(samples));
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
  // return. After a failure callers may get too few blocks, which is why they use at(0) or check
  // the size.
  EXPECT_TRUE(converted.Ok()) << (converted.Error ? converted.Error->Text() : "");
  return converted.Blocks;
}

const char* const kRemoteNames[] = {"nec",    "rc5",    "rc6",         "sony",       "aeha",
                                    "recs80", "levels", "closeleader", "pulsewidth", "unknown"};

struct EffectCase {
  const char* Name;
  const char* Remote;
  ReceiverModel Model;
  // True asks for equality in the timing bytes too. Rows that leave it out may differ there, as
  // long as the bit comparison still matches.
  bool FixedTiming = false;
};

// GoogleTest finds this by the argument's type and prints the name; without it a failure would
// show the struct's raw bytes.
void PrintTo(const EffectCase& c, std::ostream* out) {
  *out << c.Name;
}

bool MatchesOverAllBits(const RemoteDataBlock& a, const RemoteDataBlock& b) {
  ComparisonSettings settings;
  // Extends the comparison to the whole pattern, so that a difference anywhere in the block can
  // count against the match.
  settings.MatchLength = static_cast<int>(kBitpatternLength);
  return ComparePair(PackedPattern::From(a), PackedPattern::From(b), settings).BitMatch;
}

// Takes a plain function pointer, to which lambdas without captures convert. Starting from Clean()
// keeps effects the row does not name at zero.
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
    // Learned from one undisturbed press, as the reference for all 24 disturbed ones.
    const RemoteDataBlock learned = Blocks(remote, code, Clean(), 1).at(0);
    const std::vector<RemoteDataBlock> later = Blocks(remote, code, c.Model, 24);
    // Exactly one block per press: a repeat code taken for a new press would add one, a missed
    // press would drop one. It has to stop here, before blocks are compared.
    ASSERT_EQ(later.size(), 24U) << remote.Codes[code].Name;
    // Every byte alike but for a bit of the timing, so that a bit comparison over all 1920 bits
    // matches too; named protocols of fixed timing alike to the last bit.
    for (std::size_t i = 0; i < later.size(); ++i) {
      EXPECT_EQ(Differences(later[i], learned), "") << remote.Codes[code].Name << " press " << i;
      EXPECT_TRUE(MatchesOverAllBits(later[i], learned))
          << remote.Codes[code].Name << " " << i << ": " << HexEncode(later[i]).substr(184, 40)
          << " / " << HexEncode(learned).substr(184, 40);
      if (c.FixedTiming) {
        EXPECT_EQ(later[i], learned) << remote.Codes[code].Name << " press " << i;
      }
    }
  }
}

// Each effect alone, strong, on the formats it matters to.
const EffectCase kEffects[] = {
    {"NecBias", "nec", With([](ReceiverModel& m) { m.PulseBias = 150; }), true},
    {"NecJitter", "nec", With([](ReceiverModel& m) { m.Jitter = 50; }), true},
    {"NecDrift", "nec", With([](ReceiverModel& m) { m.Drift = 0.01; }), true},
    {"NecRepeatCodes", "nec", With([](ReceiverModel& m) { m.HoldProbability = 1; }), true},
    {"NecNoiseBefore", "nec", With([](ReceiverModel& m) { m.NoiseProbability = 1; }), true},
    {"Rc5Toggles", "rc5", Clean(), true},
    {"Rc5BiasAndJitter", "rc5", With([](ReceiverModel& m) {
       // FixedTiming is left out here, so bias and jitter may move the measured timing across a
       // grid line.
       m.PulseBias = 120;
       m.Jitter = 40;
     })},
    {"Rc5HeldFrames", "rc5", With([](ReceiverModel& m) { m.HoldProbability = 1; })},
    {"Rc6Toggles", "rc6", Clean(), true},
    {"Rc6BiasAndJitter", "rc6", With([](ReceiverModel& m) {
       // Milder than for rc5, since RC-6 has short pulses of 444 us: a bias of 80 is already about
       // 18 % of one.
       m.PulseBias = 80;
       m.Jitter = 30;
     })},
    {"SonyTripleFrames", "sony", With([](ReceiverModel& m) { m.HoldProbability = 1; }), true},
    {"SonyBiasAndJitter", "sony", With([](ReceiverModel& m) {
       m.PulseBias = 150;
       m.Jitter = 50;
     })},
    {"AehaRepeatCodes", "aeha", With([](ReceiverModel& m) { m.HoldProbability = 1; })},
    {"AehaBiasAndJitter", "aeha", With([](ReceiverModel& m) {
       m.PulseBias = 100;
       m.Jitter = 40;
     })},
    {"Recs80Toggles", "recs80", Clean(), true},
    {"Recs80BiasAndJitter", "recs80", With([](ReceiverModel& m) {
       m.PulseBias = 60;
       m.Jitter = 40;
     })},
    {"LevelsBiasJitterDrift", "levels", With([](ReceiverModel& m) {
       m.PulseBias = 60;
       m.Jitter = 30;
       m.Drift = 0.005;
     })},
    {"LevelsHeld", "levels", With([](ReceiverModel& m) { m.HoldProbability = 1; })},
    {"CloseLeaderBiasAndJitter", "closeleader", With([](ReceiverModel& m) {
       m.PulseBias = 60;
       m.Jitter = 30;
     })},
    {"PulseWidthBiasJitterHeld", "pulsewidth", With([](ReceiverModel& m) {
       // Held frames together with bias and jitter: the repeats are disturbed too and must still
       // not produce a second block.
       m.PulseBias = 100;
       m.Jitter = 30;
       m.HoldProbability = 1;
     })},
    {"UnknownBiasJitterDrift", "unknown", With([](ReceiverModel& m) {
       m.PulseBias = 100;
       m.Jitter = 40;
       m.Drift = 0.005;
     })},
    {"UnknownHeldAndNoise", "unknown", With([](ReceiverModel& m) {
       // Noise before the press and repeats after it, on a format without a name: the noise must
       // not be taken for the frame.
       m.HoldProbability = 1;
       m.NoiseProbability = 1;
     })},
};

INSTANTIATE_TEST_SUITE_P(Effects, EveryPressOneBlock, ::testing::ValuesIn(kEffects),
                         [](const auto& param) { return std::string(param.param.Name); });

TEST(ConvertedBlocks, OfDifferentButtonsAreFarApartForBothComparisons) {
  std::vector<RemoteDataBlock> blocks;
  for (const char* name : kRemoteNames) {
    const LircRemote& remote = Remote(name);
    for (std::size_t code = 0; code < remote.Codes.size(); ++code)
      blocks.push_back(Blocks(remote, code, Clean(), 1).at(0));
  }
  // Left at the defaults, unlike in MatchesOverAllBits, so this covers the comparison as it is set
  // up without changes.
  const ComparisonSettings settings;
  for (std::size_t a = 0; a < blocks.size(); ++a) {
    // Starting at a + 1 compares each pair once and no block with itself. Buttons of the same
    // remote are among the pairs, which are the closest in format.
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
  // The highest bit of a byte counts as bit 0, so the mask 0xC0 picks bits 0 and 1 of the pattern.
  EXPECT_EQ(block[0] & 0xC0, 0x80);  // bit 0 set, bit 1 clear: the first change at bit 1
  EXPECT_TRUE(IsConvertedBlock(block));
  RemoteDataBlock serial{};
  // Bytes that no conversion made: 11, 48, 85 and so on, wrapping at 256, so that i = 7 gives 270
  // - 256 = 14.
  for (std::size_t i = 0; i < serial.size(); ++i)
    serial[i] = static_cast<std::uint8_t>(i * 37 + 11);
  EXPECT_FALSE(IsConvertedBlock(serial));
  EXPECT_FALSE(ConvertedFrameOf(serial).has_value());
  RemoteDataBlock spoilt = block;
  // A single flipped bit far behind the start is enough to lose recognition, so a plausible
  // beginning alone does not make a converted block.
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

  // A remote of a format without a name: every pulse and space period (pulse and the space
  // after it, which a receiver's bias does not change) as sent, within the unit's grid (2.2 %)
  // and a quarter unit.
  const LircRemote& unknown = Remote("unknown");
  const std::optional<SnappedFrame> generic =
      ConvertedFrameOf(Blocks(unknown, 0, ReceiverModel{}, 1).at(0));
  ASSERT_TRUE(generic.has_value());
  EXPECT_EQ(generic->Protocol, IrProtocol::kPulseDistance);
  const auto sent = EncodeLircFrame(unknown, unknown.Codes[0].Code, 0);
  ASSERT_EQ(generic->Durations.size(), sent.Durations.size());
  for (std::size_t i = 0; i + 1 < sent.Durations.size(); i += 2) {
    const double period = sent.Durations[i] + sent.Durations[i + 1];
    EXPECT_NEAR(generic->Durations[i] + generic->Durations[i + 1], period, 0.06 * period) << i;
  }
}

TEST(ConvertedBlocks, SentAndCapturedAgainMatchTheFirst) {
  for (const char* name : kRemoteNames) {
    const LircRemote& remote = Remote(name);
    for (std::size_t code = 0; code < remote.Codes.size(); ++code) {
      const RemoteDataBlock first = Blocks(remote, code, ReceiverModel{}, 1).at(0);
      const std::optional<TransmitSignal> signal = SignalForSending(first);
      ASSERT_TRUE(signal.has_value());
      // An odd number of durations begins and ends with a pulse, so the signal can be sent as it
      // is.
      ASSERT_EQ(signal->Durations.size() % 2, 1U);
      // The prefix "rc" covers rc5 and rc6 only; recs80 begins with "re" and so belongs to the
      // 38000 Hz group.
      EXPECT_EQ(signal->CarrierHz, std::string(name) == "sony"           ? 40000U
                                   : std::string(name).starts_with("rc") ? 36000U
                                                                         : 38000U);
      // Another seed than the 7 in Blocks(), so the second reception does not start from the same
      // random state as the first.
      PressGenerator receiver(ReceiverModel{}, 99);
      // Receive supplies only the signal itself, so the silence before it and the timeout that
      // ends the capture are added by hand.
      std::vector<PulseSample> samples = {{PulseKind::kSpace, 500000}};
      const auto received = receiver.Receive(signal->Durations, 1.0);
      samples.insert(samples.end(), received.begin(), received.end());
      samples.push_back({PulseKind::kTimeout, 125000});
      // Written in the ir-ctl form, while Blocks() uses mode2 text, so both ways into the
      // conversion must lead to the same block.
      const CaptureConversion again = ConvertCapture(corpus::WriteIrCtlText(samples));
      ASSERT_EQ(again.Blocks.size(), 1U) << name;
      EXPECT_EQ(Differences(again.Blocks[0], first), "") << name << " " << code;
      EXPECT_TRUE(MatchesOverAllBits(again.Blocks[0], first)) << name << " " << code;
    }
  }
}

TEST(PressExplanation, NamesFramesLengthsProtocolAndBlock) {
  ReceiverModel model = Clean();
  // Makes the button held, so that repeat codes follow the frame and the explanation has something
  // to say about them.
  model.HoldProbability = 1;
  PressGenerator generator(model, 3);
  const auto samples = generator.Press(Remote("nec"), Remote("nec").Codes[0].Code, 0);
  const CaptureConversion converted = ConvertCapture(corpus::WriteMode2Text(samples));
  // The repeat codes belong to the press they follow and must not be counted as presses of their
  // own.
  ASSERT_EQ(converted.Presses.size(), 1U);
  const std::vector<std::string> lines = ExplainPress(converted.Presses[0]);
  const auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  // The 67 durations of an NEC frame are 34 pulses and the 33 spaces between them.
  EXPECT_TRUE(has("frame 1: 34 pulses"));
  EXPECT_TRUE(has("(used)"));
  EXPECT_TRUE(has("repeat code"));
  // lircd sends the highest bit first, while NEC takes the first bit as the lowest: the address
  // byte 0x40, sent as 0100 0000, is read as 0x02.
  EXPECT_TRUE(has("protocol: NEC, address 0x02, command 0x00"));
  EXPECT_TRUE(has("space lengths: 560 us"));
  EXPECT_TRUE(has("block:"));
}

// Which frame a press is about, frame by frame as they come: when the choice is made tells a
// receiver when it can act on the press.
struct ChoiceCase {
  const char* Name;
  std::vector<std::vector<std::uint32_t>> Frames;
  // The chosen frame once frame `DecidedAt` has come (-1: only at the press's end), and the
  // frame chosen then (-1: none).
  int DecidedAt;
  // An index into Frames. It can be lower than DecidedAt, because a later frame may be what
  // confirms an earlier one.
  int Chosen;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
  *out << c.Name;
}

std::vector<std::uint32_t> NecFrame() {
  std::vector<std::uint32_t> frame = {9000, 4500};
  for (int bit = 0; bit < 32; ++bit) {
    frame.push_back(560);
    // Gives a one (1690) in the first half of bytes 0 and 1 and in the second half of bytes 2 and
    // 3. Of the 32 bits 16 are ones, and the frame has the usual 67 durations.
    frame.push_back((bit % 8 < 4) == (bit < 16) ? 1690 : 560);
  }
  frame.push_back(560);
  return frame;
}

// A frame of a format without a name (pulse distance, 12 bits behind a leader).
std::vector<std::uint32_t> OtherFrame() {
  std::vector<std::uint32_t> frame = {3500, 2000};
  for (int bit = 0; bit < 12; ++bit) {
    frame.push_back(300);
    // Bits 0, 3, 6 and 9 get the long space, so both lengths occur and the frame has 2 + 24 + 1 =
    // 27 durations.
    frame.push_back(bit % 3 == 0 ? 1300 : 700);
  }
  frame.push_back(300);
  return frame;
}

const std::vector<std::uint32_t> kNoise = {200, 300, 150};
// The NEC leader with half its space and a closing pulse. It carries no bits, so alone it cannot
// say which button was pressed.
const std::vector<std::uint32_t> kRepeatCode = {9000, 2250, 560};

class FrameChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FrameChoice, IsMadeAsSoonAsTheFramesAllowIt) {
  const ChoiceCase& c = GetParam();
  FrameChooser chooser;
  int decidedAt = -1;
  for (std::size_t i = 0; i < c.Frames.size(); ++i) {
    // Add comes first in the condition, so frames after the decision are still passed on, while
    // decidedAt keeps the first index.
    if (chooser.Add(c.Frames[i]) && decidedAt < 0)
      decidedAt = static_cast<int>(i);
  }
  EXPECT_EQ(decidedAt, c.DecidedAt);
  // Asked only after the last frame, since some choices are made just by the press ending.
  const std::optional<std::size_t> chosen = chooser.End();
  EXPECT_EQ(chosen ? static_cast<int>(*chosen) : -1, c.Chosen);
}

// A named frame decides as soon as it comes. One without a name waits for a sign that the button
// is held: the same frame again, or a short one with its leader pulse, as {3500, 3500, 300} after
// a leader of 3500. In both cases frame 1 decides and frame 0 is chosen. If no such sign comes,
// the end of the press settles it, with DecidedAt still -1. Noise is passed over but keeps its
// index, so the frame behind it is 1.
const ChoiceCase kChoices[] = {
    {"NamedAtOnce", {NecFrame(), kRepeatCode, kRepeatCode}, 0, 0},
    {"NamedAfterNoise", {kNoise, NecFrame()}, 1, 1},
    {"OtherWhenRepeated", {OtherFrame(), OtherFrame()}, 1, 0},
    {"OtherWhenARepeatCodeFollows", {OtherFrame(), {3500, 3500, 300}}, 1, 0},
    {"OtherAloneAtTheEnd", {OtherFrame()}, -1, 0},
    {"NoiseBeforeOtherIsPassedOver", {kNoise, OtherFrame()}, -1, 1},
    {"NoiseBeforeOtherHeld", {kNoise, OtherFrame(), OtherFrame()}, 2, 1},
    {"RepeatCodesAlone", {kRepeatCode, kRepeatCode}, -1, -1},
    {"SinglePulse", {{560}}, -1, -1},
};

INSTANTIATE_TEST_SUITE_P(Frames, FrameChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace velmora
