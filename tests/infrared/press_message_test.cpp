// A press's message: every frame of it that carries information, and where one press ends and
// the next begins.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "infrared/capture_conversion.h"
#include "infrared/converted_block.h"
#include "infrared/press_conversion.h"
#include "infrared/press_splitter.h"
#include "ir_corpus/capture_writer.h"
#include "remote_files/lirc_encoder.h"
#include "test_remotes.h"

namespace velmora {
namespace {

struct RealPress {
  std::string Name;
  std::vector<std::uint32_t> Durations;
};

// Raw captures of real remotes, in the database's own text format.
std::vector<RealPress> ReadRealPresses(const std::string& file = "multi_frame_presses.ir") {
  std::ifstream in(std::string(VELMORA_INFRARED_TEST_DATA) + "/" + file);
  std::vector<RealPress> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("name: ", 0) == 0) {
      out.push_back({line.substr(6), {}});
    } else if (line.rfind("data: ", 0) == 0 && !out.empty()) {
      std::istringstream values(line.substr(6));
      for (std::uint32_t value = 0; values >> value;)
        out.back().Durations.push_back(value);
    }
  }
  return out;
}

std::vector<PulseSample> Samples(const std::vector<std::uint32_t>& durations, double bias = 0,
                                 double jitter = 0, std::uint64_t seed = 1) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> edge(0.0, jitter);
  std::vector<PulseSample> out{{PulseKind::kSpace, 500000}};
  for (std::size_t i = 0; i < durations.size(); ++i) {
    const bool pulse = i % 2 == 0;
    const double value = durations[i] + (pulse ? bias : -bias) + (jitter > 0 ? edge(random) : 0);
    out.push_back({pulse ? PulseKind::kPulse : PulseKind::kSpace,
                   static_cast<std::uint32_t>(std::max(50.0, value))});
  }
  out.push_back({PulseKind::kTimeout, 125000});
  return out;
}

std::vector<RemoteDataBlock> BlocksOf(const std::vector<PulseSample>& samples) {
  return ConvertCapture(corpus::WriteMode2Text(samples)).Blocks;
}

// Two-part codes (a prefix every input sends, then the input's own code), a header frame before
// the button's own, an air conditioner's state over three frames: buttons that differ only after
// the first frame get blocks of their own, and a later press under a receiver's bias and jitter
// gives the learned block.
TEST(PressMessage, ButtonsThatDifferOnlyInALaterFrameGetBlocksOfTheirOwn) {
  const std::vector<RealPress> presses = ReadRealPresses();
  ASSERT_EQ(presses.size(), 12U);
  std::map<RemoteDataBlock, std::string> seen;
  for (const RealPress& press : presses) {
    SCOPED_TRACE(press.Name);
    const std::vector<RemoteDataBlock> learned = BlocksOf(Samples(press.Durations));
    ASSERT_EQ(learned.size(), 1U);
    const auto [where, fresh] = seen.emplace(learned[0], press.Name);
    EXPECT_TRUE(fresh) << "the same block as " << where->second;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      const std::vector<RemoteDataBlock> later =
          BlocksOf(Samples(press.Durations, seed % 2 == 0 ? 60 : -30, 20, seed));
      ASSERT_EQ(later.size(), 1U) << "seed " << seed;
      // The fingerprint decides every comparison; the timing bytes may differ by a grid line.
      EXPECT_TRUE(
          std::equal(later[0].begin(), later[0].begin() + kFingerprintBytes, learned[0].begin()))
          << "seed " << seed;
    }
  }
}

// An air conditioner's and a toy's frames behind two leaders, one after the other: read, told
// apart, alike under a receiver's bias and jitter, and sent with both leaders.
TEST(PressMessage, FramesBehindTwoLeadersAreReadAndSentWhole) {
  const std::vector<RealPress> presses = ReadRealPresses("two_leaders.ir");
  ASSERT_EQ(presses.size(), 5U);
  std::map<RemoteDataBlock, std::string> seen;
  for (const RealPress& press : presses) {
    SCOPED_TRACE(press.Name);
    const CaptureConversion learned =
        ConvertCapture(corpus::WriteMode2Text(Samples(press.Durations)));
    ASSERT_EQ(learned.Blocks.size(), 1U);
    const auto [where, fresh] = seen.emplace(learned.Blocks[0], press.Name);
    EXPECT_TRUE(fresh) << "the same block as " << where->second;
    const std::optional<TransmitSignal> sent = SignalForSending(learned.Blocks[0]);
    ASSERT_TRUE(sent.has_value());
    const std::vector<std::uint32_t>& frame =
        learned.Presses[0]
            .Frames[learned.BlockPress.empty() ? 0 : *learned.Presses[0].Chosen]
            .Durations;
    ASSERT_EQ(sent->Durations.size(), frame.size());
    for (std::size_t i = 0; i < frame.size(); ++i) {
      const double tolerance = 0.25 * frame[i] + 150;
      EXPECT_NEAR(sent->Durations[i], frame[i], tolerance) << "duration " << i;
    }
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      const std::vector<RemoteDataBlock> later =
          BlocksOf(Samples(press.Durations, seed % 2 == 0 ? 60 : -30, 20, seed));
      ASSERT_EQ(later.size(), 1U) << "seed " << seed;
      EXPECT_TRUE(std::equal(later[0].begin(), later[0].begin() + kFingerprintBytes,
                             learned.Blocks[0].begin()))
          << "seed " << seed;
    }
  }
}

// A receiver that missed a press's first sending (it began at the second) gives the learned
// block: the sendings that follow the first read alike, and a sending with a flag set (a level
// or two apart) is none of the message's parts.
TEST(PressMessage, APressFromItsSecondSendingOnGivesTheLearnedBlock) {
  const std::vector<RealPress> presses = ReadRealPresses("second_sending.ir");
  ASSERT_EQ(presses.size(), 3U);
  for (const RealPress& press : presses) {
    SCOPED_TRACE(press.Name);
    std::size_t second = 1;
    while (second < press.Durations.size() && press.Durations[second] < 20000)
      second += 2;
    ASSERT_LT(second + 1, press.Durations.size());
    const std::vector<std::uint32_t> rest(
        press.Durations.begin() + static_cast<std::ptrdiff_t>(second) + 1, press.Durations.end());
    const std::vector<RemoteDataBlock> learned = BlocksOf(Samples(press.Durations));
    const std::vector<RemoteDataBlock> later = BlocksOf(Samples(rest));
    ASSERT_EQ(learned.size(), 1U);
    ASSERT_EQ(later.size(), 1U);
    EXPECT_TRUE(
        std::equal(later[0].begin(), later[0].begin() + kFingerprintBytes, learned[0].begin()));
  }
}

// A set-top box's format steps its spaces by about 150 µs, less than the groups of lengths can
// part: one of its frames has spaces strewn evenly from 310 to 900 µs. Taken for one length, that
// frame's identity was every frame's of as many pulses whose spaces fell into one group, and a
// press of another button ran its row. Such a frame gives no block; no press of one button gives
// another's block.
TEST(PressMessage, SpacesStrewnOverMoreThanTwiceTheirShortestAreNoOneLength) {
  const std::vector<RealPress> presses = ReadRealPresses("strewn_lengths.ir");
  ASSERT_EQ(presses.size(), 3U);
  const CaptureConversion planner =
      ConvertCapture(corpus::WriteMode2Text(Samples(presses[0].Durations)));
  EXPECT_TRUE(planner.Blocks.empty());
  ASSERT_FALSE(planner.Presses.empty());
  EXPECT_NE(RefusalOf(planner.Presses.front()).find("do not fall clearly into a few"),
            std::string::npos);
  std::map<std::vector<std::uint8_t>, std::string> owners;
  for (const RealPress& press : presses) {
    for (std::uint64_t seed = 0; seed <= 8; ++seed) {
      const std::vector<PulseSample> samples =
          seed == 0 ? Samples(press.Durations) : Samples(press.Durations, 40, 25, seed);
      for (const RemoteDataBlock& block : BlocksOf(samples)) {
        const std::vector<std::uint8_t> fingerprint(block.begin(),
                                                    block.begin() + kFingerprintBytes);
        const auto [owner, added] = owners.try_emplace(fingerprint, press.Name);
        EXPECT_EQ(owner->second, press.Name) << "seed " << seed;
      }
    }
  }
}

// Each press of `file`, learned from the capture, gives the learned block again through every
// receiver of `receivers` (a name, and the samples it delivers for a press's durations).
using Receiver = std::function<std::vector<PulseSample>(const std::vector<std::uint32_t>&)>;
void ExpectTheLearnedBlockThrough(const std::string& file,
                                  const std::vector<std::pair<std::string, Receiver>>& receivers) {
  const std::vector<RealPress> presses = ReadRealPresses(file);
  ASSERT_FALSE(presses.empty());
  for (const RealPress& press : presses) {
    const std::vector<RemoteDataBlock> learned = BlocksOf(Samples(press.Durations));
    ASSERT_FALSE(learned.empty()) << press.Name;
    for (const auto& [name, receiver] : receivers) {
      SCOPED_TRACE(press.Name + ", " + name);
      const std::vector<RemoteDataBlock> blocks = BlocksOf(receiver(press.Durations));
      ASSERT_FALSE(blocks.empty());
      EXPECT_TRUE(
          std::equal(blocks[0].begin(), blocks[0].begin() + kFingerprintBytes, learned[0].begin()));
    }
  }
}

Receiver Biased(double bias) {
  return [bias](const std::vector<std::uint32_t>& durations) { return Samples(durations, bias); };
}

// Every edge moved by a normal scatter of `jitter` µs, as a receiver moves them, the pulses
// lengthened by `bias`.
Receiver EdgesScattered(double jitter, std::uint64_t seed, double bias = 0) {
  return [jitter, seed, bias](const std::vector<std::uint32_t>& durations) {
    std::mt19937_64 random(seed);
    std::normal_distribution<double> edge(0.0, jitter);
    std::vector<double> edges = {0};
    for (const std::uint32_t d : durations)
      edges.push_back(edges.back() + d);
    for (double& e : edges)
      e += edge(random);
    std::vector<std::uint32_t> out;
    for (std::size_t i = 1; i < edges.size(); ++i)
      out.push_back(static_cast<std::uint32_t>(std::max(50.0, edges[i] - edges[i - 1])));
    return Samples(out, bias);
  };
}

// Set-top boxes' codes on a grid of 320 µs, through a receiver that lengthens pulses by up to
// 200 µs (0.6 of a unit), or that moves every edge by a scatter of 40 µs (the edges of a long
// frame then stray up to 0.4 of the unit from their lines, as far as a biphase code may): read as
// the grid they are.
TEST(PressMessage, AFineGridIsReadUnderAReceiversBiasAndScatter) {
  std::vector<std::pair<std::string, Receiver>> receivers;
  for (const double bias : {100.0, 150.0, 200.0})
    receivers.emplace_back("bias " + std::to_string(bias), Biased(bias));
  for (std::uint64_t seed = 1; seed <= 6; ++seed)
    receivers.emplace_back("scatter, seed " + std::to_string(seed), EdgesScattered(40, seed));
  ExpectTheLearnedBlockThrough("fine_grid.ir", receivers);
}

// A fan's code of one-unit pulses and spaces of three and five units (490 µs) behind leaders of
// nine: under a receiver's bias the shortest pulse and space no longer tell the unit alone (nor
// their sum halved), their sum a quarter does.
TEST(PressMessage, AGridWhoseShortestSpaceIsSeveralUnitsIsReadUnderABias) {
  std::vector<std::pair<std::string, Receiver>> receivers;
  for (const double bias : {-40.0, 40.0, 80.0, 120.0})
    receivers.emplace_back("bias " + std::to_string(bias), Biased(bias));
  ExpectTheLearnedBlockThrough("long_shortest_space.ir", receivers);
}

// A fan's leaders of 9.4 units before bits on a grid of 490 µs, through a receiver that
// lengthens pulses by 200 µs on top of the capturing receiver's 20 and scatters every edge: the
// leaders' remainder and the scatter together lie too far from one grid, and the leaders are
// timed apart from the bits' grid.
TEST(PressMessage, LeadersOffTheBitsGridAreReadUnderABiasAndScatter) {
  std::vector<std::pair<std::string, Receiver>> receivers;
  for (const double bias : {-100.0, 200.0})
    receivers.emplace_back("bias " + std::to_string(bias), Biased(bias));
  for (std::uint64_t seed = 1; seed <= 8; ++seed)
    receivers.emplace_back("bias 200, scatter, seed " + std::to_string(seed),
                           EdgesScattered(25, seed, 200));
  ExpectTheLearnedBlockThrough("leaders_off_grid.ir", receivers);
}

// A kitchen hood's code on a grid of 310 µs whose one-unit spaces the capturing receiver had
// already shortened to 230 µs: a receiver that lengthens pulses by 150 or 200 µs more leaves
// those spaces 30 to 80 µs long, and the frame is still read as the grid it is.
TEST(PressMessage, AGridWhoseOneUnitSpacesABiasNearlyErasesIsRead) {
  std::vector<std::pair<std::string, Receiver>> receivers;
  for (const double bias : {-100.0, 150.0, 200.0})
    receivers.emplace_back("bias " + std::to_string(bias), Biased(bias));
  ExpectTheLearnedBlockThrough("nearly_erased_spaces.ir", receivers);
}

// A toy's word of twelve bits sent six times, 4.7 ms apart, in one frame: a pulse distance code
// with five separators, read alike at every press (on a grid of one unit its separators of 8.4
// units read at one press and not at the next).
TEST(PressMessage, AWordSentSixTimesAFewMsApartIsReadAlikeAtEveryPress) {
  std::vector<std::pair<std::string, Receiver>> receivers;
  for (const double bias : {-40.0, 40.0, 80.0})
    receivers.emplace_back("bias " + std::to_string(bias), Biased(bias));
  for (std::uint64_t seed = 1; seed <= 4; ++seed)
    receivers.emplace_back("scatter, seed " + std::to_string(seed), EdgesScattered(25, seed));
  ExpectTheLearnedBlockThrough("many_separators.ir", receivers);
  for (const RealPress& press : ReadRealPresses("many_separators.ir")) {
    const CaptureConversion converted =
        ConvertCapture(corpus::WriteMode2Text(Samples(press.Durations)));
    ASSERT_FALSE(converted.Presses.empty());
    const std::optional<DecodedFrame> read =
        DecodeFrame(converted.Presses[0].Frames[converted.Presses[0].Message.front()].Durations);
    ASSERT_TRUE(read.has_value()) << press.Name;
    EXPECT_EQ(read->Protocol, IrProtocol::kPulseDistance) << press.Name;
    EXPECT_EQ(read->Separators.size(), 5U) << press.Name;
  }
}

// An air conditioner's frame and its inverse 5 ms later, each behind a leader of 4.4 ms: two
// frames of one message, not one frame no reader takes, also where a receiver's bias of 200 µs
// shortens the pause under 5 ms; and the same block at any bias.
TEST(PressMessage, AFrameAndItsInverseAfterAShortPauseAreTwoFrames) {
  const std::vector<RealPress> presses = ReadRealPresses("frame_and_inverse.ir");
  ASSERT_EQ(presses.size(), 3U);
  std::map<RemoteDataBlock, std::string> seen;
  for (const RealPress& press : presses) {
    std::optional<RemoteDataBlock> unbiased;
    for (const double bias : {0.0, -100.0, 200.0}) {
      SCOPED_TRACE(press.Name + ", bias " + std::to_string(bias));
      const CaptureConversion converted =
          ConvertCapture(corpus::WriteMode2Text(Samples(press.Durations, bias)));
      ASSERT_EQ(converted.Blocks.size(), 1U);
      EXPECT_EQ(converted.Presses[0].Frames.size(), 2U);
      EXPECT_EQ(converted.Presses[0].Message.size(), 2U);
      if (!unbiased) {
        unbiased = converted.Blocks[0];
        const auto [where, fresh] = seen.emplace(converted.Blocks[0], press.Name);
        EXPECT_TRUE(fresh) << "the same block as " << where->second;
      } else {
        EXPECT_TRUE(std::equal(unbiased->begin(), unbiased->begin() + kFingerprintBytes,
                               converted.Blocks[0].begin()));
      }
    }
  }
}

class QuickPresses : public ::testing::Test {
 protected:
  std::vector<std::uint32_t> Frame(std::size_t code) const {
    return EncodeLircFrame(nec_, nec_.Codes[code].Code, 0).Durations;
  }
  // Frames with the given quiet before each but the first.
  std::vector<PulseSample> Stream(
      std::initializer_list<std::pair<std::uint32_t, std::size_t>> frames) const {
    std::vector<PulseSample> out{{PulseKind::kSpace, 500000}};
    for (const auto& [quiet, code] : frames) {
      if (out.size() > 1)
        out.push_back({PulseKind::kSpace, quiet});
      const std::vector<std::uint32_t> frame = Frame(code);
      for (std::size_t i = 0; i < frame.size(); ++i)
        out.push_back({i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, frame[i]});
    }
    out.push_back({PulseKind::kTimeout, 125000});
    return out;
  }
  // The blocks a live receiver gives, fed sample by sample and waiting as the splitter asks.
  static std::vector<RemoteDataBlock> LiveBlocks(const std::vector<PulseSample>& samples) {
    SplitLimits limits;
    limits.Live = true;
    PressSplitter splitter(limits);
    std::vector<IrPress> presses;
    // The device waits as long as the splitter asks, at most until the next sample comes.
    const auto wait = [&](std::uint32_t until) {
      for (std::optional<std::uint32_t> wanted = splitter.QuietWanted();
           wanted && *wanted < until;) {
        splitter.Quiet(*wanted, presses);
        const std::optional<std::uint32_t> next = splitter.QuietWanted();
        if (next == wanted)
          break;
        wanted = next;
      }
    };
    for (const PulseSample& sample : samples) {
      if (sample.Kind == PulseKind::kSpace || sample.Kind == PulseKind::kTimeout)
        wait(sample.Value);
      splitter.Feed(sample, presses);
    }
    wait(UINT32_MAX);
    std::vector<RemoteDataBlock> out;
    for (const IrPress& press : presses) {
      if (auto block = ConvertPress(press))
        out.push_back(*block);
    }
    return out;
  }
  static RemoteDataBlock Single(const std::vector<PulseSample>& samples) {
    const std::vector<RemoteDataBlock> blocks = BlocksOf(samples);
    EXPECT_EQ(blocks.size(), 1U);
    return blocks.empty() ? RemoteDataBlock{} : blocks[0];
  }

  const LircRemote& nec_ = testing::TestRemote("nec");
};

// Two buttons pressed one after the other with a person's pause between them are two presses,
// read alike from a recording and live; a second frame of another code within a message's gap
// is the second part of one button's code; the same frame again is the button held.
TEST_F(QuickPresses, AnotherCodeAfterTheMessageGapIsAnotherPress) {
  const RemoteDataBlock first = Single(Stream({{0, 0}}));
  const RemoteDataBlock second = Single(Stream({{0, 1}}));
  ASSERT_NE(first, second);
  struct Case {
    const char* Name;
    std::vector<PulseSample> Samples;
    std::vector<RemoteDataBlock> Expected;
  };
  const RemoteDataBlock twoPart = Single(Stream({{0, 0}, {30000, 1}}));
  const std::vector<Case> cases = {
      {"another code 70 ms later", Stream({{0, 0}, {70000, 1}}), {first, second}},
      {"another code 90 ms later, held", Stream({{0, 0}, {90000, 1}, {40000, 1}}), {first, second}},
      {"the same code 70 ms later", Stream({{0, 0}, {70000, 0}}), {first}},
      {"another code 30 ms later", Stream({{0, 0}, {30000, 1}}), {twoPart}},
      {"a two-part code sent twice",
       Stream({{0, 0}, {30000, 1}, {30000, 0}, {30000, 1}}),
       {twoPart}},
  };
  EXPECT_NE(twoPart, first);
  EXPECT_NE(twoPart, second);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BlocksOf(c.Samples), c.Expected);
    EXPECT_EQ(LiveBlocks(c.Samples), c.Expected);
  }
}

// A protocol whose every button sends one code (Sony here; RC-5, RC-6 alike): another code
// right after a press is another press, however soon, and a receiver gives a press as soon as
// its frame has ended.
TEST_F(QuickPresses, AnotherCodeOfAOneCodeProtocolIsAnotherPressAtOnce) {
  const LircRemote& sony = testing::TestRemote("sony");
  const auto stream = [&](std::initializer_list<std::size_t> codes) {
    std::vector<PulseSample> out{{PulseKind::kSpace, 500000}};
    for (const std::size_t code : codes) {
      if (out.size() > 1)
        out.push_back({PulseKind::kSpace, 20000});
      const std::vector<std::uint32_t> frame =
          EncodeLircFrame(sony, sony.Codes[code].Code, 0).Durations;
      for (std::size_t i = 0; i < frame.size(); ++i)
        out.push_back({i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, frame[i]});
    }
    out.push_back({PulseKind::kTimeout, 125000});
    return out;
  };
  const RemoteDataBlock a = Single(stream({0}));
  const RemoteDataBlock b = Single(stream({1}));
  ASSERT_NE(a, b);
  const std::vector<RemoteDataBlock> expected = {a, b};
  EXPECT_EQ(BlocksOf(stream({0, 0, 1, 1})), expected);
  EXPECT_EQ(LiveBlocks(stream({0, 0, 1, 1})), expected);

  SplitLimits limits;
  limits.Live = true;
  PressSplitter splitter(limits);
  std::vector<IrPress> presses;
  std::vector<PulseSample> one = stream({0});
  one.pop_back();
  for (const PulseSample& sample : one)
    splitter.Feed(sample, presses);
  splitter.Quiet(*splitter.QuietWanted(), presses);
  EXPECT_EQ(presses.size(), 1U);
}

// A recording that stops while a frame is sent again: the cut frame changes nothing.
TEST_F(QuickPresses, ASendingAgainCutShortIsPassedOver) {
  const std::vector<std::uint32_t> frame = Frame(2);
  std::vector<PulseSample> samples = Stream({{0, 2}, {40000, 2}});
  samples.pop_back();
  samples.push_back({PulseKind::kSpace, 40000});
  for (std::size_t i = 0; i < frame.size() / 2; ++i)
    samples.push_back({i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, frame[i]});
  samples.push_back({PulseKind::kTimeout, 125000});
  EXPECT_EQ(BlocksOf(samples), std::vector<RemoteDataBlock>{Single(Stream({{0, 2}}))});
}

}  // namespace
}  // namespace velmora
