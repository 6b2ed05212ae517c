// Frames of protocols that look alike at first sight are each read as their own, under any
// receiver within a pulse bias of -100..+200 µs and tens of µs of edge jitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "infrared/capture_conversion.h"
#include "infrared/converted_block.h"
#include "infrared/ir_protocol.h"
#include "ir_corpus/capture_writer.h"

namespace velmora {
namespace {

std::vector<std::uint8_t> BitsOf(std::uint32_t value, std::size_t count) {
  std::vector<std::uint8_t> bits;
  for (std::size_t i = count; i-- > 0;)
    bits.push_back(static_cast<std::uint8_t>((value >> i) & 1U));
  return bits;
}

// An RC-6 mode 6A frame of 20 data bits (start bit, mode 110, trailer), as the kernel sends it.
std::vector<std::uint32_t> Rc6Mode6A20(std::uint32_t code) {
  DecodedFrame frame;
  frame.Protocol = IrProtocol::kRc6;
  frame.Bits = {1, 1, 1, 0, 0};
  const std::vector<std::uint8_t> data = BitsOf(code, 20);
  frame.Bits.insert(frame.Bits.end(), data.begin(), data.end());
  return RenderDecoded(frame);
}

// A Sony frame of 20 bits, least significant first.
std::vector<std::uint32_t> Sony20(std::uint32_t code) {
  DecodedFrame frame;
  frame.Protocol = IrProtocol::kSony;
  for (std::size_t i = 0; i < 20; ++i)
    frame.Bits.push_back(static_cast<std::uint8_t>((code >> i) & 1U));
  return RenderDecoded(frame);
}

std::vector<std::uint32_t> Received(const std::vector<std::uint32_t>& sent, double bias,
                                    double jitter, std::mt19937_64& random) {
  std::normal_distribution<double> edge(0.0, jitter);
  std::vector<std::uint32_t> out;
  double time = 0;
  double last = 0;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    time += sent[i];
    const double at = std::max(last + 20, time + edge(random) + (i % 2 == 0 ? bias : 0.0));
    out.push_back(static_cast<std::uint32_t>(at - last));
    last = at;
  }
  return out;
}

TEST(LookAlikeProtocols, Rc6Mode6AOf20BitsIsNeverReadAsSony20) {
  struct Case {
    const char* Name;
    std::vector<std::uint32_t> (*Encode)(std::uint32_t);
    IrProtocol Expected;
  };
  const Case cases[] = {{"RC-6 6A-20", Rc6Mode6A20, IrProtocol::kRc6},
                        {"Sony 20", Sony20, IrProtocol::kSony}};
  std::mt19937_64 random(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Codes whose RC-6 frame has the 41 durations of a Sony 20 frame, and some others.
    std::vector<std::uint32_t> codes = {0x00000U, 0xFFFFFU, 0x12345U};
    for (std::uint32_t code = 0; code < 0x100000U && codes.size() < 12; code += 0x1111U) {
      if (Rc6Mode6A20(code).size() == 41)
        codes.push_back(code);
    }
    for (std::uint32_t code : codes) {
      for (double bias : {-100.0, 0.0, 80.0, 200.0}) {
        for (int press = 0; press < 10; ++press) {
          const std::vector<std::uint32_t> frame =
              Received(c.Encode(code), bias, press == 0 ? 0 : 25, random);
          const std::optional<DecodedFrame> read = DecodeNamed(frame);
          ASSERT_TRUE(read.has_value()) << std::hex << code << " bias " << bias;
          EXPECT_EQ(read->Protocol, c.Expected) << std::hex << code << " bias " << bias;
        }
      }
    }
  }
}

std::vector<PulseSample> Samples(const std::vector<std::uint32_t>& durations) {
  std::vector<PulseSample> samples{{PulseKind::kSpace, 500000}};
  for (std::size_t i = 0; i < durations.size(); ++i)
    samples.push_back({i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, durations[i]});
  samples.push_back({PulseKind::kTimeout, 125000});
  return samples;
}

// Sharp's remotes send every code twice, the second time with the command inverted, and a Sharp
// receiver takes the code only when both came: both are sent. A remote of Sharp's timing that
// sends its frame again as it is gets it sent once.
TEST(LookAlikeProtocols, SharpsEchoIsSentWhereTheRemoteSentIt) {
  DecodedFrame sharp;
  sharp.Protocol = IrProtocol::kSharp;
  sharp.Bits = {1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0};  // address 1, command 0x16
  const std::vector<std::uint32_t> once = RenderDecoded(sharp);
  sharp.Echoed = true;
  const std::vector<std::uint32_t> twice = RenderDecoded(sharp);
  ASSERT_EQ(once.size(), 31U);
  ASSERT_EQ(twice.size(), 63U);
  EXPECT_EQ(twice[31], 40000U);
  const std::optional<DecodedFrame> first = DecodeSharp(std::span(twice).first(31));
  const std::optional<DecodedFrame> echo = DecodeSharp(std::span(twice).subspan(32));
  ASSERT_TRUE(first && echo);
  EXPECT_EQ(first->Bits, sharp.Bits);
  EXPECT_TRUE(IsSharpEcho(*first, *echo));
  EXPECT_FALSE(IsSharpEcho(*first, *first));

  // Presses held for two sendings, under a receiver's bias and jitter.
  std::mt19937_64 random(5);
  for (const std::vector<std::uint32_t>* sent : {&twice, &once}) {
    std::vector<std::uint32_t> press = *sent;
    press.push_back(43000);
    press.insert(press.end(), sent->begin(), sent->end());
    const CaptureConversion converted =
        ConvertCapture(corpus::WriteMode2Text(Samples(Received(press, 60, 20, random))));
    ASSERT_EQ(converted.Blocks.size(), 1U);
    const std::optional<TransmitSignal> signal = SignalForSending(converted.Blocks[0]);
    ASSERT_TRUE(signal.has_value());
    EXPECT_EQ(signal->Durations, *sent);
  }
}

// RC-5X: 8 bits, a space of 4 units more, 12 bits. Its inner space of up to 5.3 ms neither cuts
// the frame nor is lost in sending, and buttons that differ only after it stay apart.
TEST(LookAlikeProtocols, Rc5xIsOneFrameReadAndSentWhole) {
  std::mt19937_64 random(9);
  std::vector<std::vector<std::uint32_t>> sent;
  for (const std::uint32_t code : {0x9A5U, 0x9A6U, 0xBA5U, 0x825U}) {
    DecodedFrame frame;
    frame.Protocol = IrProtocol::kRc5;
    frame.Bits = {1, 1, 0};
    for (const std::uint8_t bit : BitsOf(0x04, 5))
      frame.Bits.push_back(bit);
    for (const std::uint8_t bit : BitsOf(code, 12))
      frame.Bits.push_back(bit);
    sent.push_back(RenderDecoded(frame));
  }
  std::set<RemoteDataBlock> blocks;
  for (const std::vector<std::uint32_t>& frame : sent) {
    SCOPED_TRACE(frame.size());
    ASSERT_TRUE(std::any_of(frame.begin(), frame.end(), [](std::uint32_t d) { return d > 5300; }));
    for (double bias : {-60.0, 0.0, 100.0}) {
      const CaptureConversion converted =
          ConvertCapture(corpus::WriteMode2Text(Samples(Received(frame, bias, 20, random))));
      ASSERT_EQ(converted.Blocks.size(), 1U);
      ASSERT_EQ(converted.Presses[0].Frames.size(), 1U);
      const std::optional<TransmitSignal> signal = SignalForSending(converted.Blocks[0]);
      ASSERT_TRUE(signal.has_value());
      EXPECT_EQ(signal->Durations, frame);
      if (bias == 0)
        blocks.insert(converted.Blocks[0]);
    }
  }
  EXPECT_EQ(blocks.size(), sent.size());
}

// A fan's code of 12 bits, each 1.7 ms from pulse to pulse, a long pulse a 1: read as a pulse
// width code whose every bit lasts alike, the same at every press of a scattering receiver
// (on a grid of one unit it read at 419 µs at one press and at 280 µs at the next).
TEST(LookAlikeProtocols, BitsOfOneLengthReadAlikeAtEveryPress) {
  const std::vector<std::uint8_t> code = {1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1};
  std::vector<std::uint32_t> frame;
  for (std::size_t i = 0; i < code.size(); ++i) {
    frame.push_back(code[i] != 0 ? 1270 : 420);
    if (i + 1 < code.size())
      frame.push_back(code[i] != 0 ? 420 : 1270);
  }
  std::vector<std::uint32_t> press = frame;
  for (int again = 0; again < 2; ++again) {
    press.push_back(7200);
    press.insert(press.end(), frame.begin(), frame.end());
  }
  std::mt19937_64 random(4);
  std::set<std::vector<std::uint8_t>> fingerprints;
  for (int k = 0; k < 30; ++k) {
    const double bias = -40.0 + 40.0 * (k % 4);
    const CaptureConversion converted =
        ConvertCapture(corpus::WriteMode2Text(Samples(Received(press, bias, 25, random))));
    ASSERT_EQ(converted.Blocks.size(), 1U) << k;
    const std::optional<DecodedFrame> read = DecodeFrame(converted.Presses[0].Frames[0].Durations);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Protocol, IrProtocol::kPulseWidth);
    EXPECT_TRUE(read->Complementary);
    EXPECT_EQ(read->Bits, code);
    fingerprints.emplace(converted.Blocks[0].begin(),
                         converted.Blocks[0].begin() + kFingerprintBytes);
  }
  EXPECT_EQ(fingerprints.size(), 1U);
}

// RC-6 frames of Windows Media Center remotes (mode 6, 32 bits) read as RC-6, their own code,
// under receivers of a bias from -100 to +200 µs and an edge scatter of σ 40 µs.
TEST(LookAlikeProtocols, Rc6ReadsUnderAScatteringBiasedReceiver) {
  std::mt19937_64 random(12);
  std::size_t read = 0;
  std::size_t presses = 0;
  for (const std::uint32_t code : {0x800F040CU, 0x800F0422U, 0x800F841EU, 0x800F0411U}) {
    DecodedFrame frame;
    frame.Protocol = IrProtocol::kRc6;
    frame.Bits = {1, 1, 1, 0, 0};
    for (const std::uint8_t bit : BitsOf(code, 32))
      frame.Bits.push_back(bit);
    const std::vector<std::uint32_t> sent = RenderDecoded(frame);
    for (double bias : {-100.0, -35.0, 0.0, 60.0, 110.0, 200.0}) {
      for (int k = 0; k < 25; ++k, ++presses) {
        const std::optional<DecodedFrame> got = DecodeNamed(Received(sent, bias, 40, random));
        if (!got)
          continue;
        ASSERT_EQ(got->Protocol, IrProtocol::kRc6) << std::hex << code << " bias " << bias;
        ASSERT_EQ(got->Bits.size(), frame.Bits.size());
        EXPECT_TRUE(std::equal(got->Bits.begin() + 5, got->Bits.end(), frame.Bits.begin() + 5))
            << std::hex << code << " bias " << bias;
        ++read;
      }
    }
  }
  // Not one in two hundred lost.
  EXPECT_GE(read * 200, presses * 199) << read << " of " << presses;
}

// A press received, learned as one block, and sent as `sent`.
void ExpectLearnedAndSentAs(const std::vector<std::uint32_t>& received,
                            const std::vector<std::uint32_t>& sent) {
  const CaptureConversion converted = ConvertCapture(corpus::WriteMode2Text(Samples(received)));
  ASSERT_EQ(converted.Blocks.size(), 1U);
  const std::optional<TransmitSignal> signal = SignalForSending(converted.Blocks[0]);
  ASSERT_TRUE(signal.has_value());
  EXPECT_EQ(signal->Durations, sent);
}

// iMON's 31 bits behind their check fields, runs of up to 13 units of space among them: read
// by name, alike under a receiver's bias and scatter, and sent as they came.
TEST(LookAlikeProtocols, ImonIsReadByNameAndSentWhole) {
  std::mt19937_64 random(8);
  for (const std::uint32_t code : {0x288195B7U, 0x2881A5B7U, 0x28A195B7U, 0x12345678U}) {
    SCOPED_TRACE(code);
    DecodedFrame frame;
    frame.Protocol = IrProtocol::kImon;
    frame.Bits = BitsOf(code, 31);
    const std::vector<std::uint32_t> sent = RenderDecoded(frame);
    for (double bias : {-60.0, 0.0, 120.0}) {
      const std::optional<DecodedFrame> read = DecodeNamed(Received(sent, bias, 25, random));
      ASSERT_TRUE(read.has_value()) << "bias " << bias;
      EXPECT_EQ(read->Protocol, IrProtocol::kImon);
      EXPECT_EQ(read->Bits, frame.Bits);
    }
    ExpectLearnedAndSentAs(Received(sent, 40, 20, random), sent);
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// XMP's frame of a held button: the toggle nibble 8, the second half's check nibble made good.
std::vector<std::uint32_t> XmpRepeat(std::vector<std::uint32_t> frame) {
  constexpr std::size_t kCheck = 18 + 3;
  constexpr std::size_t kToggle = 18 + 5;
  const std::uint32_t check = (frame[kCheck] - 760) / 136;
  frame[kCheck] = 760 + 136 * ((check + 8) % 16);
  frame[kToggle] += 8 * 136;
  return frame;
}

// XMP's nibbles, 136 µs apart, in two halves 13.8 ms apart: read by name under a receiver's
// bias, never read as another code under scatter (its check nibbles), kept whole by the
// splitter across the quiet between the halves, a held button's frames the same press, and
// sent as they came.
TEST(LookAlikeProtocols, XmpIsReadByNameWholeAndHeld) {
  std::mt19937_64 random(26);
  struct Code {
    std::uint32_t Subaddress, Oem, Device, Command;
  };
  for (const Code code : {Code{0x00, 0x44, 0x1E, 0x0B00}, Code{0xA5, 0x44, 0x01, 0x0F27},
                          Code{0xFF, 0x21, 0xF0, 0xFFFF}}) {
    SCOPED_TRACE(code.Command);
    DecodedFrame frame;
    frame.Protocol = IrProtocol::kXmp;
    for (const auto& [value, width] : {std::pair{code.Subaddress, 8}, std::pair{code.Oem, 8},
                                       std::pair{code.Device, 8}, std::pair{code.Command, 16}}) {
      const std::vector<std::uint8_t> bits = BitsOf(value, static_cast<std::size_t>(width));
      frame.Bits.insert(frame.Bits.end(), bits.begin(), bits.end());
    }
    const std::vector<std::uint32_t> sent = RenderDecoded(frame);
    ASSERT_EQ(sent.size(), 35U);
    for (const std::vector<std::uint32_t>& variant : {sent, XmpRepeat(sent)}) {
      for (double bias : {-100.0, 0.0, 200.0}) {
        const std::optional<DecodedFrame> read = DecodeNamed(Received(variant, bias, 10, random));
        ASSERT_TRUE(read.has_value()) << "bias " << bias;
        EXPECT_EQ(read->Protocol, IrProtocol::kXmp);
        EXPECT_EQ(read->Bits, frame.Bits);
      }
    }
    for (int i = 0; i < 20000; ++i) {
      const std::optional<DecodedFrame> read =
          DecodeNamed(Received(sent, 40, i % 2 == 0 ? 25 : 40, random));
      if (read.has_value()) {
        ASSERT_EQ(read->Bits, frame.Bits);
      }
    }
    // A press held for two frames more, 80 ms apart.
    std::vector<std::uint32_t> held = sent;
    for (int repeat = 0; repeat < 2; ++repeat) {
      held.push_back(80'000 - 40'000);
      const std::vector<std::uint32_t> again = XmpRepeat(sent);
      held.insert(held.end(), again.begin(), again.end());
    }
    ExpectLearnedAndSentAs(Received(held, 60, 10, random), sent);
  }
}

// A frame whose nibbles fail their check is no XMP frame, nor is half of one.
TEST(LookAlikeProtocols, XmpWithoutItsChecksIsNotXmp) {
  DecodedFrame frame;
  frame.Protocol = IrProtocol::kXmp;
  frame.Bits = BitsOf(0x12'44'34U, 24);
  const std::vector<std::uint8_t> command = BitsOf(0x5678, 16);
  frame.Bits.insert(frame.Bits.end(), command.begin(), command.end());
  const std::vector<std::uint32_t> sent = RenderDecoded(frame);
  ASSERT_TRUE(DecodeXmp(sent).has_value());
  for (std::size_t space : {1U, 7U, 19U, 33U}) {
    std::vector<std::uint32_t> broken = sent;
    broken[space] += 136;
    EXPECT_FALSE(DecodeXmp(broken).has_value()) << space;
  }
  EXPECT_TRUE(MayBeXmpHead(std::span(sent).first(17)));
  EXPECT_FALSE(DecodeXmp(std::span(sent).first(17)).has_value());
}

}  // namespace
}  // namespace velmora
