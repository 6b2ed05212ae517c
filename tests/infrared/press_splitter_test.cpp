// Presses and frames cut from a stream fed in chunks of any size, as a device delivers it.
#include <gtest/gtest.h>

#include "infrared/capture_conversion.h"
#include "infrared/press_conversion.h"
#include "infrared/press_splitter.h"
#include "ir_corpus/capture_writer.h"
#include "ir_corpus/receiver_model.h"
#include "remote_files/lirc_encoder.h"
#include "test_remotes.h"

namespace velmora {
namespace {

std::vector<PulseSample> Train(std::initializer_list<std::pair<char, std::uint32_t>> items) {
  std::vector<PulseSample> out;
  for (const auto& [kind, value] : items) {
    const PulseKind k = kind == 'p'   ? PulseKind::kPulse
                        : kind == 's' ? PulseKind::kSpace
                        : kind == 't' ? PulseKind::kTimeout
                                      : PulseKind::kFrequency;
    out.push_back({k, value});
  }
  return out;
}

// Two presses: an NEC-like frame with two repeat codes, then a Sony-like press of three frames
// 6 ms apart, with a measured carrier.
const std::vector<PulseSample> kStream =
    Train({{'s', 900000}, {'p', 9000}, {'s', 4500},   {'p', 560},    {'s', 560},   {'p', 560},
           {'s', 40000},  {'p', 9000}, {'s', 2250},   {'p', 560},    {'s', 96000}, {'p', 9000},
           {'s', 2250},   {'p', 560},  {'t', 125000}, {'s', 600000}, {'f', 40000}, {'p', 2400},
           {'s', 600},    {'p', 1200}, {'s', 600},    {'p', 600},    {'s', 6600},  {'p', 2400},
           {'s', 600},    {'p', 1200}, {'s', 600},    {'p', 600},    {'s', 6600},  {'p', 2400},
           {'s', 600},    {'p', 1200}, {'s', 600},    {'p', 600},    {'t', 125000}});

TEST(PressSplitter, CutsPressesAndFramesWhateverTheChunks) {
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, kStream.size()}) {
    SCOPED_TRACE(chunk);
    PressSplitter splitter;
    std::vector<IrPress> presses;
    for (std::size_t i = 0; i < kStream.size(); i += chunk) {
      const std::size_t n = std::min(chunk, kStream.size() - i);
      splitter.Feed(std::span(kStream).subspan(i, n), presses);
    }
    splitter.Finish(presses);
    ASSERT_EQ(presses.size(), 2U);
    ASSERT_EQ(presses[0].Frames.size(), 3U);
    EXPECT_EQ(presses[0].Frames[0].Durations,
              (std::vector<std::uint32_t>{9000, 4500, 560, 560, 560}));
    EXPECT_EQ(presses[0].Frames[0].GapAfter, 40000U);
    EXPECT_EQ(presses[0].Frames[1].Durations, (std::vector<std::uint32_t>{9000, 2250, 560}));
    ASSERT_EQ(presses[1].Frames.size(), 3U);
    EXPECT_EQ(presses[1].CarrierHz, 40000U);
    EXPECT_EQ(presses[1].Frames[2].Durations.size(), 5U);
  }
}

TEST(PressSplitter, EndsAPressWhenTheDeviceHasSeenNothingForThePressGap) {
  PressSplitter splitter;
  std::vector<IrPress> presses;
  splitter.Feed(Train({{'p', 9000}, {'s', 4500}, {'p', 560}}), presses);
  splitter.Quiet(100000, presses);
  EXPECT_TRUE(presses.empty());
  EXPECT_TRUE(splitter.InPress());
  splitter.Quiet(150000, presses);
  ASSERT_EQ(presses.size(), 1U);
  EXPECT_FALSE(splitter.InPress());
}

TEST(PressSplitter, ATimeoutFollowedByAPulseEndsThePress) {
  // ir-ctl leaves the pause after a time-out out: its length is unknown.
  PressSplitter splitter;
  std::vector<IrPress> presses;
  splitter.Feed(
      Train({{'p', 600}, {'s', 600}, {'p', 600}, {'t', 20000}, {'p', 600}, {'s', 600}, {'p', 600}}),
      presses);
  EXPECT_EQ(presses.size(), 1U);
  // With the pause reported, a short one keeps the press and only cuts the frame.
  splitter.Feed(Train({{'t', 20000}, {'s', 30000}, {'p', 600}}), presses);
  splitter.Finish(presses);
  ASSERT_EQ(presses.size(), 2U);
  EXPECT_EQ(presses[1].Frames.size(), 2U);
}

TEST(PressSplitter, KeepsLongSpacesInsideAFrameWhenTheFrameSpacesItsBitsSo) {
  // Bits 5 and 7.6 ms apart (one real remote) are no frame gaps; 50 ms is.
  PressSplitter splitter;
  std::vector<IrPress> presses;
  splitter.Feed(Train({{'p', 141},
                       {'s', 7590},
                       {'p', 141},
                       {'s', 5090},
                       {'p', 141},
                       {'s', 5090},
                       {'p', 141},
                       {'s', 50000},
                       {'p', 141},
                       {'s', 7590},
                       {'p', 141}}),
                presses);
  splitter.Finish(presses);
  ASSERT_EQ(presses.size(), 1U);
  ASSERT_EQ(presses[0].Frames.size(), 2U);
  EXPECT_EQ(presses[0].Frames[0].Durations.size(), 7U);
}

TEST(PressSplitter, DropsAnEndlessTrainAndAPressCutByOverflow) {
  SplitLimits limits;
  limits.MaxPressDurations = 100;
  PressSplitter splitter(limits);
  std::vector<IrPress> presses;
  for (int i = 0; i < 1000; ++i)
    splitter.Feed(Train({{'p', 500}, {'s', 500}}), presses);
  splitter.Feed(Train({{'t', 200000}, {'p', 500}, {'s', 500}}), presses);
  splitter.Feed(PulseSample{PulseKind::kOverflow, 0}, presses);
  splitter.Finish(presses);
  EXPECT_TRUE(presses.empty());
  ASSERT_EQ(splitter.Dropped().size(), 2U);
  EXPECT_EQ(splitter.Dropped()[0].Reason, DropReason::kTooLong);
  EXPECT_EQ(splitter.Dropped()[1].Reason, DropReason::kOverflow);
}

TEST(PressSplitter, KeepsTheFirstDropsAndCountsTheRestOfAnEndlessStream) {
  PressSplitter splitter;
  std::vector<IrPress> presses;
  for (int i = 0; i < 10000; ++i) {
    splitter.Feed(Train({{'p', 500}, {'s', 500}, {'p', 500}}), presses);
    splitter.Feed(PulseSample{PulseKind::kOverflow, 0}, presses);
    splitter.Feed(Train({{'t', 200000}}), presses);
  }
  EXPECT_EQ(splitter.DroppedCount(), 10000U);
  EXPECT_LE(splitter.Dropped().size(), 64U);
}

TEST(PressSplitter, PulsesInARowAddUpWithoutWrapping) {
  // 268 pulses of 16 s add up to just over 2^32 µs: wrapped, the sum would be a 491 µs
  // leader, a plausible press.
  PressSplitter splitter;
  std::vector<IrPress> presses;
  for (int i = 0; i < 268; ++i)
    splitter.Feed(PulseSample{PulseKind::kPulse, 16'026'000}, presses);
  splitter.Feed(Train({{'s', 4500}, {'p', 560}, {'t', 200000}}), presses);
  splitter.Finish(presses);
  ASSERT_EQ(presses.size(), 1U);
  EXPECT_EQ(presses[0].Frames[0].Durations.front(), kMode2ValueMask);
  EXPECT_FALSE(ConvertPress(presses[0]).has_value());
}

using testing::TestRemote;

// Presses of the test remotes, every one held (repeat frames or codes), as a device delivers
// them.
std::vector<PulseSample> HeldPresses() {
  corpus::ReceiverModel model;
  model.HoldProbability = 1;
  model.NoiseProbability = 0.5;
  corpus::PressGenerator generator(model, 11);
  std::vector<PulseSample> samples;
  int press = 0;
  for (const char* name : {"nec", "sony", "rc5", "aeha", "pulsewidth", "levels", "nec"}) {
    const LircRemote remote = TestRemote(name);
    const auto one = generator.Press(remote, remote.Codes[1].Code, press++);
    samples.insert(samples.end(), one.begin(), one.end());
  }
  return samples;
}

std::vector<RemoteDataBlock> BlocksOf(const std::vector<IrPress>& presses) {
  std::vector<RemoteDataBlock> blocks;
  for (const IrPress& press : presses) {
    if (std::optional<RemoteDataBlock> block = ConvertPress(press))
      blocks.push_back(*block);
  }
  return blocks;
}

TEST(LiveSplitting, GivesTheBlocksARecordingGivesWhateverTheChunks) {
  const std::vector<PulseSample> samples = HeldPresses();
  const CaptureConversion recorded = ConvertCapture(corpus::WriteMode2Text(samples));
  ASSERT_EQ(recorded.Blocks.size(), 7U);
  SplitLimits live;
  live.Live = true;
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, samples.size()}) {
    SCOPED_TRACE(chunk);
    PressSplitter splitter(live);
    std::vector<IrPress> presses;
    for (std::size_t i = 0; i < samples.size(); i += chunk)
      splitter.Feed(std::span(samples).subspan(i, std::min(chunk, samples.size() - i)), presses);
    splitter.Finish(presses);
    EXPECT_EQ(BlocksOf(presses), recorded.Blocks);
  }
}

// A held NEC button as a kernel device delivers it: the frame's samples at once, then nothing
// until the next pulse begins (a space is reported when it ends). A second frame of the same
// message may follow (two-part codes): the press is given once the message gap has passed.
TEST(LiveSplitting, AButtonGivesOnePressOnceItsMessageIsComplete) {
  const LircRemote nec = TestRemote("nec");
  const std::vector<std::uint32_t> frame = EncodeLircFrame(nec, nec.Codes[0].Code, 0).Durations;
  SplitLimits live;
  live.Live = true;
  PressSplitter splitter(live);
  std::vector<IrPress> presses;
  const auto feedFrame = [&](const std::vector<std::uint32_t>& durations) {
    for (std::size_t i = 0; i < durations.size(); ++i)
      splitter.Feed({i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, durations[i]}, presses);
  };
  splitter.Feed({PulseKind::kSpace, kUnknownLongSpace}, presses);
  feedFrame(frame);
  EXPECT_TRUE(presses.empty());
  // The device waits only as long as the splitter asks: longer than NEC's longest space.
  const std::optional<std::uint32_t> wait = splitter.QuietWanted();
  ASSERT_TRUE(wait.has_value());
  EXPECT_GT(*wait, 4500U);
  EXPECT_LE(*wait, 6000U);
  splitter.Quiet(*wait - 1, presses);
  EXPECT_TRUE(presses.empty());
  splitter.Quiet(*wait, presses);
  EXPECT_TRUE(presses.empty());
  ASSERT_EQ(splitter.QuietWanted(), kMessageGap);
  splitter.Quiet(kMessageGap - 1, presses);
  EXPECT_TRUE(presses.empty());
  splitter.Quiet(kMessageGap, presses);
  ASSERT_EQ(presses.size(), 1U);
  EXPECT_EQ(ConvertPress(presses[0]), BlocksOf({IrPress{{IrFrame{frame, 0}}, 0, 0, 0, {}}}).at(0));

  // Held for a second: repeat codes every 108 ms, each 40 ms after the frame before; swallowed.
  // The device waits as the splitter asks until the next pulse comes.
  const auto pause = [&](std::uint32_t micros) {
    while (splitter.QuietWanted() && *splitter.QuietWanted() < micros)
      splitter.Quiet(*splitter.QuietWanted(), presses);
    splitter.Feed({PulseKind::kSpace, micros}, presses);
  };
  for (int repeat = 0; repeat < 9; ++repeat) {
    pause(repeat == 0 ? 40000 : 96000);
    feedFrame({9000, 2250, 560});
  }
  EXPECT_EQ(presses.size(), 1U);
  while (splitter.QuietWanted())
    splitter.Quiet(*splitter.QuietWanted(), presses);
  EXPECT_EQ(presses.size(), 1U);
  EXPECT_FALSE(splitter.InPress());
  EXPECT_FALSE(splitter.QuietWanted().has_value());

  // Released and pressed again, then held: a new press, given at its first repeat code.
  pause(300000);
  feedFrame(frame);
  splitter.Quiet(*splitter.QuietWanted(), presses);
  EXPECT_EQ(presses.size(), 1U);
  pause(40000);
  feedFrame({9000, 2250, 560});
  splitter.Quiet(*splitter.QuietWanted(), presses);
  EXPECT_EQ(presses.size(), 2U);
}

TEST(LiveSplitting, AFrameOfAnotherFormatIsGivenAtItsFirstRepeatOrAtThePressGap) {
  const LircRemote remote = TestRemote("pulsewidth");
  const std::vector<std::uint32_t> frame =
      EncodeLircFrame(remote, remote.Codes[0].Code, 0).Durations;
  SplitLimits live;
  live.Live = true;
  PressSplitter splitter(live);
  std::vector<IrPress> presses;
  const auto feedFrame = [&] {
    for (std::size_t i = 0; i < frame.size(); ++i)
      splitter.Feed({i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, frame[i]}, presses);
  };
  feedFrame();
  splitter.Quiet(*splitter.QuietWanted(), presses);  // the frame has ended, nothing read by name
  EXPECT_TRUE(presses.empty());
  splitter.Feed({PulseKind::kSpace, 30000}, presses);
  feedFrame();
  splitter.Quiet(*splitter.QuietWanted(), presses);
  ASSERT_EQ(presses.size(), 1U);
  EXPECT_EQ(presses[0].Chosen, 0U);

  // Pressed once, not held: given when the line has been quiet for the press gap (a lone frame
  // of no known format might be noise).
  splitter.Quiet(*splitter.QuietWanted(), presses);
  splitter.Feed({PulseKind::kSpace, 500000}, presses);
  feedFrame();
  std::uint32_t waited = 0;
  while (presses.size() == 1 && splitter.QuietWanted()) {
    waited = *splitter.QuietWanted();
    splitter.Quiet(waited, presses);
  }
  EXPECT_EQ(presses.size(), 2U);
  EXPECT_EQ(waited, splitter.Limits().PressGap);
}

TEST(Mode2Samples, EncodeAndDecodeTheKernelsWords) {
  EXPECT_EQ(EncodeMode2({PulseKind::kPulse, 9000}), 0x01002328U);
  EXPECT_EQ(EncodeMode2({PulseKind::kTimeout, 0x12345678}), 0x03FFFFFFU);
  EXPECT_EQ(DecodeMode2(0x00001194U), (PulseSample{PulseKind::kSpace, 4500}));
  EXPECT_EQ(DecodeMode2(0x04000000U), (PulseSample{PulseKind::kOverflow, 0}));
  EXPECT_FALSE(DecodeMode2(0x05000001U).has_value());
}

}  // namespace
}  // namespace velmora
