// What is sent is what was received: a message of several frames is held in its block and sent
// whole, and what is sent is read again as the very block it was sent from.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include "infrared/capture_conversion.h"
#include "infrared/converted_block.h"
#include "infrared/press_conversion.h"
#include "ir_corpus/capture_writer.h"

namespace velmora {
namespace {

using Train = std::vector<std::uint32_t>;

std::map<std::string, Train> ReadCaptures(const std::string& file) {
  std::ifstream in(std::string(VELMORA_INFRARED_TEST_DATA) + "/" + file);
  std::map<std::string, Train> out;
  std::string line;
  std::string name;
  while (std::getline(in, line)) {
    if (line.rfind("name: ", 0) == 0) {
      name = line.substr(6);
    } else if (line.rfind("data: ", 0) == 0) {
      std::istringstream values(line.substr(6));
      for (std::uint32_t value = 0; values >> value;)
        out[name].push_back(value);
    }
  }
  return out;
}

std::vector<PulseSample> Samples(const Train& train) {
  std::vector<PulseSample> out{{PulseKind::kSpace, 500000}};
  for (std::size_t i = 0; i < train.size(); ++i)
    out.push_back({i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, train[i]});
  out.push_back({PulseKind::kTimeout, 125000});
  return out;
}

std::vector<RemoteDataBlock> BlocksOf(const Train& train) {
  return ConvertCapture(corpus::WriteMode2Text(Samples(train))).Blocks;
}

IrPress PressOf(const Train& train) {
  const CaptureConversion converted = ConvertCapture(corpus::WriteMode2Text(Samples(train)));
  return converted.Presses.empty() ? IrPress{} : converted.Presses.front();
}

Train NecFrame(std::uint32_t code) {
  Train out = {9000, 4500};
  for (int bit = 0; bit < 32; ++bit) {
    out.push_back(560);
    out.push_back(((code >> bit) & 1U) != 0 ? 1690 : 560);
  }
  out.push_back(560);
  return out;
}

// A two-part code: the prefix every input sends, then the input's own code.
Train TwoPart(std::uint32_t prefix, std::uint32_t code) {
  Train out = NecFrame(prefix);
  out.push_back(25000);
  const Train own = NecFrame(code);
  out.insert(out.end(), own.begin(), own.end());
  return out;
}

// Real captures of messages of two frames (a Pioneer's two-part codes, a header frame of
// another format before the button's own, an air conditioner's state): each block holds its
// message, sends every frame behind the quiet the remote left, and what it sends is read as the
// very same block.
TEST(WholeMessage, LaterFramesAreSentAndReadAgainAsTheSameBlock) {
  const std::map<std::string, Train> captures = ReadCaptures("multi_frame_presses.ir");
  struct Case {
    const char* Name;
    std::size_t Frames;  // sent; 1: cut
  };
  const Case cases[] = {
      {"Pioneer_Kuro_PDP_LX508A Input 1", 2},
      {"Pioneer_Kuro_PDP_LX508A Input 2", 2},
      {"LG_LP0817WSR Power", 2},
      {"Epson-EB-X49 Power", 2},
      {"Tandberg_TRC_V_iTV Fn1", 2},
      {"LG_LP0817WSR Mode", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(captures.count(c.Name), 1U);
    const std::vector<RemoteDataBlock> learned = BlocksOf(captures.at(c.Name));
    ASSERT_EQ(learned.size(), 1U);
    const std::optional<SnappedFrame> frame = ConvertedFrameOf(learned[0]);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->FrameStarts.size(), c.Frames);
    EXPECT_FALSE(frame->Cut);
    EXPECT_EQ(learned[0][91] & 0x80, 0);
    const std::optional<TransmitSignal> sent = SignalForSending(learned[0]);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->Durations, frame->Durations);
    EXPECT_EQ(BlocksOf(sent->Durations), learned);
  }
}

// An air conditioner's state of two long frames that the block cannot hold both of: the first
// frame is sent, and the block says it is cut (the export refuses it).
TEST(WholeMessage, AMessageTooLongForTheBlockStaysCut) {
  DecodedFrame state;
  state.Protocol = IrProtocol::kAeha;
  state.Timing = {425};
  for (int i = 0; i < 432; ++i)
    state.Bits.push_back(static_cast<std::uint8_t>((i * 7 + i / 5) % 3 == 0 ? 1 : 0));
  Train message = RenderDecoded(state);
  const std::size_t first = message.size();
  message.push_back(10000);
  state.Bits[3] ^= 1U;
  const Train second = RenderDecoded(state);
  message.insert(message.end(), second.begin(), second.end());
  const std::vector<RemoteDataBlock> learned = BlocksOf(message);
  ASSERT_EQ(learned.size(), 1U);
  const std::optional<SnappedFrame> frame = ConvertedFrameOf(learned[0]);
  ASSERT_TRUE(frame.has_value());
  EXPECT_TRUE(frame->Cut);
  EXPECT_EQ(learned[0][91] & 0x80, 0x80);
  EXPECT_EQ(frame->Durations.size(), first);
}

// Holding the later frames changes no fingerprint: a block of the earlier kind, made from the
// same press without them, keeps its meaning (its first frame alone, cut) and matches alike.
TEST(WholeMessage, HoldingTheLaterFramesKeepsTheFingerprintAndOldBlocksTheirMeaning) {
  for (const auto& [name, train] : ReadCaptures("multi_frame_presses.ir")) {
    SCOPED_TRACE(name);
    const std::optional<PressAnalysis> analysis = AnalysePress(PressOf(train));
    ASSERT_TRUE(analysis.has_value());
    const RemoteDataBlock whole = MakeConvertedBlock(analysis->Content);
    FrameContent earlier = analysis->Content;
    earlier.Held.clear();
    earlier.WholeMessage = false;
    const RemoteDataBlock old = MakeConvertedBlock(earlier);
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + kFingerprintBytes, whole.begin()));
    EXPECT_EQ(old[90], 2);
    const std::optional<SnappedFrame> oldFrame = ConvertedFrameOf(old);
    ASSERT_TRUE(oldFrame.has_value());
    EXPECT_TRUE(oldFrame->Cut);
    EXPECT_EQ(oldFrame->FrameStarts.size(), 1U);
    const std::optional<SnappedFrame> wholeFrame = ConvertedFrameOf(whole);
    ASSERT_TRUE(wholeFrame.has_value());
    EXPECT_TRUE(std::equal(oldFrame->Durations.begin(), oldFrame->Durations.end(),
                           wholeFrame->Durations.begin()));
  }
}

// Two NEC frames of different codes 40 ms apart (a Pioneer two-part code) and Sharp's frame
// with its echo: sent whole, each frame as the remote sent it, and read again as the same block.
// The same two-part code at another second part is another signal.
TEST(WholeMessage, TwoPartCodesAndSharpsEchoAreSentWhole) {
  const Train pioneerA = TwoPart(0x50AF55AA, 0x1CE355AA);
  const Train pioneerB = TwoPart(0x50AF55AA, 0x1DE255AA);
  const std::vector<RemoteDataBlock> a = BlocksOf(pioneerA);
  const std::vector<RemoteDataBlock> b = BlocksOf(pioneerB);
  ASSERT_EQ(a.size(), 1U);
  ASSERT_EQ(b.size(), 1U);
  EXPECT_NE(a, b);
  const std::optional<TransmitSignal> sent = SignalForSending(a[0]);
  ASSERT_TRUE(sent.has_value());
  ASSERT_EQ(sent->Durations.size(), 2 * 67U + 1);
  EXPECT_EQ(Train(sent->Durations.begin(), sent->Durations.begin() + 67), NecFrame(0x50AF55AA));
  EXPECT_EQ(Train(sent->Durations.begin() + 68, sent->Durations.end()), NecFrame(0x1CE355AA));
  // The quiet as the remote left it, to the grid's step (4.4 %).
  EXPECT_NEAR(sent->Durations[67], 25000.0, 25000 * 0.023);
  EXPECT_EQ(BlocksOf(sent->Durations), a);

  DecodedFrame sharp;
  sharp.Protocol = IrProtocol::kSharp;
  sharp.Bits = {1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0};
  sharp.Echoed = true;
  const Train twice = RenderDecoded(sharp);
  const std::vector<RemoteDataBlock> learned = BlocksOf(twice);
  ASSERT_EQ(learned.size(), 1U);
  const std::optional<SnappedFrame> frame = ConvertedFrameOf(learned[0]);
  ASSERT_TRUE(frame.has_value());
  EXPECT_FALSE(frame->Cut);
  EXPECT_EQ(SignalForSending(learned[0])->Durations, twice);
}

// Real remotes whose lengths lie near a reader's own bounds, sent clean: toys' codes of three
// pulse lengths (a start pulse of three units, 1.45 to 1.5 times the long bit, just where a
// leader begins) and a soundbar's spaces of four lengths evenly apart (sent clean, their gaps
// tie). What is sent is read as the remote's press was, and two buttons stay two signals.
TEST(WholeMessage, LengthsNearAReadersBoundsAreReadAlikeWhenSentClean) {
  for (const char* file : {"three_pulse_lengths.ir", "even_spaces.ir"}) {
    std::vector<RemoteDataBlock> all;
    for (const auto& [name, train] : ReadCaptures(file)) {
      SCOPED_TRACE(name);
      const std::vector<RemoteDataBlock> learned = BlocksOf(train);
      ASSERT_EQ(learned.size(), 1U);
      const std::optional<TransmitSignal> sent = SignalForSending(learned[0]);
      ASSERT_TRUE(sent.has_value());
      EXPECT_EQ(BlocksOf(sent->Durations), learned);
      all.push_back(learned[0]);
    }
    ASSERT_GE(all.size(), 2U) << file;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << file;
  }
}

}  // namespace
}  // namespace velmora
