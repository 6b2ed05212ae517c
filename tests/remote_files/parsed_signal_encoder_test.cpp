// Decoded entries played as their remotes send them: each protocol's frame for a known code,
// bit for bit at its nominal timing, its frames per press, and the toggle of the biphase codes.
#include "remote_files/parsed_signal_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ir_corpus/receiver_model.h"
#include "remote_files/lirc_encoder.h"

namespace velmora {
namespace {

using corpus::PressGenerator;
using corpus::ReceiverModel;
using corpus::ToggleStateAt;

using Durations = std::vector<std::uint32_t>;

struct BitCase {
  const char* Protocol;
  std::uint32_t Address;
  std::uint32_t Command;
  // The leader, a 0 and a 1 (mark and space each), the closing mark (0: none, the last
  // space dropped), and the bits in the order sent, groups parted by spaces for people.
  LircPair Header;
  LircPair Zero;
  LircPair One;
  std::uint32_t Trail;
  const char* Bits;
  // Frames a short press sends, and the time from one frame's start to the next (0: a pause
  // of that many µs after the frame instead).
  std::size_t Frames;
  std::uint32_t Period;
  std::uint32_t Pause;
};

Durations Expected(const BitCase& c) {
  Durations out = {c.Header.Pulse, c.Header.Space};
  for (const char* bit = c.Bits; *bit != '\0'; ++bit) {
    if (*bit == ' ')
      continue;
    const LircPair pair = *bit == '1' ? c.One : c.Zero;
    out.push_back(pair.Pulse);
    out.push_back(pair.Space);
  }
  if (c.Trail != 0)
    out.push_back(c.Trail);
  else
    out.pop_back();
  return out;
}

class BitCodedProtocol : public ::testing::TestWithParam<BitCase> {};

TEST_P(BitCodedProtocol, SendsTheCodeBitForBitAtItsTiming) {
  const BitCase& c = GetParam();
  const auto code = EncodeProtocolCode(c.Protocol, c.Address, c.Command);
  ASSERT_TRUE(code.has_value());
  PressGenerator sender(ReceiverModel{}, 0);
  std::vector<std::uint32_t> gaps;
  const auto frames = sender.SentFrames(code->Remote, code->Code, 0, 0, gaps);
  ASSERT_EQ(frames.size(), c.Frames);
  for (std::size_t f = 0; f < frames.size(); ++f)
    EXPECT_EQ(frames[f], Expected(c)) << "frame " << f;
  std::uint32_t length = 0;
  for (std::uint32_t d : frames[0])
    length += d;
  if (c.Period != 0)
    EXPECT_EQ(length + gaps[0], c.Period);
  else
    EXPECT_EQ(gaps[0], c.Pause);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitCodedProtocol,
    ::testing::Values(
        BitCase{"NEC",
                0x04,
                0x08,
                {9000, 4500},
                {560, 560},
                {560, 1690},
                560,
                "00100000 11011111 00010000 11101111",
                1,
                108000,
                0},
        BitCase{"NECext",
                0xBF40,
                0xE51A,
                {9000, 4500},
                {560, 560},
                {560, 1690},
                560,
                "00000010 11111101 01011000 10100111",
                1,
                108000,
                0},
        BitCase{"NEC42",
                0x0001,
                0x04,
                {9000, 4500},
                {560, 560},
                {560, 1690},
                560,
                "1000000000000 0111111111111 00100000 11011111",
                1,
                108000,
                0},
        BitCase{"Samsung32",
                0x07,
                0x02,
                {4500, 4500},
                {560, 560},
                {560, 1690},
                560,
                "11100000 11100000 01000000 10111111",
                1,
                108000,
                0},
        BitCase{"SIRC",
                0x01,
                0x15,
                {2400, 600},
                {600, 600},
                {1200, 600},
                0,
                "1010100 10000",
                3,
                45000,
                0},
        BitCase{"SIRC15",
                0x1A,
                0x58,
                {2400, 600},
                {600, 600},
                {1200, 600},
                0,
                "0001101 01011000",
                3,
                45000,
                0},
        BitCase{"SIRC20",
                0x0110,
                0x18,
                {2400, 600},
                {600, 600},
                {1200, 600},
                0,
                "0001100 00001 00010000",
                3,
                45000,
                0},
        // Panasonic's vendor 0x2002, genres 0xB and 0x1, id 1, data 0x310, the check byte.
        BitCase{"Kaseikyo",
                0x012002B1,
                0x0310,
                {3456, 1728},
                {432, 432},
                {432, 1296},
                432,
                "01000000 00000100 00001101 10000000 10001110 00000011",
                1,
                130000,
                0},
        BitCase{"RCA",
                0xF,
                0x34,
                {4000, 4000},
                {500, 1000},
                {500, 2000},
                500,
                "1111 00110100 0000 11001011",
                1,
                0,
                8000},
        BitCase{"Pioneer",
                0xA1,
                0x85,
                {8500, 4250},
                {500, 500},
                {500, 1500},
                500,
                "10000101 01111010 10100001 01011110",
                2,
                106000,
                0}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.Protocol); });

TEST(BiphaseProtocol, SendsTheCodeAndFlipsTheToggleAtEveryOtherPress) {
  struct Case {
    const char* Protocol;
    std::uint32_t Address;
    std::uint32_t Command;
    // The leader, then each duration in half bits, at either state of the toggle.
    Durations Leader;
    std::uint32_t HalfBit;
    const char* Toggle0;
    const char* Toggle1;
  };
  const Case cases[] = {
      // Start bit, field bit 1, toggle, address 0, command 12.
      {"RC5", 0x00, 0x0C, {}, 889, "11211111111111111211211", "11112111111111111211211"},
      // A command of seven bits: the field bit carries the inverse of the seventh.
      {"RC5X", 0x10, 0x4F, {}, 889, "21122111111111121111111", "22112111111111121111111"},
      // Start bit, mode 0, the double-length toggle, address 0, command 12.
      {"RC6",
       0x00,
       0x0C,
       {2666, 889},
       444,
       "121111122111111111111111111111112112111",
       "1211113311111111111111111111112112111"},
  };
  const auto expected = [](const Case& c, const char* halves) {
    Durations out = c.Leader;
    for (const char* half = halves; *half != '\0'; ++half)
      out.push_back(static_cast<std::uint32_t>(*half - '0') * c.HalfBit);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Protocol);
    const auto code = EncodeProtocolCode(c.Protocol, c.Address, c.Command);
    ASSERT_TRUE(code.has_value());
    const Durations first =
        EncodeLircFrame(code->Remote, code->Code, ToggleStateAt(code->Remote, 0)).Durations;
    const Durations second =
        EncodeLircFrame(code->Remote, code->Code, ToggleStateAt(code->Remote, 1)).Durations;
    const Durations zero = expected(c, c.Toggle0);
    const Durations one = expected(c, c.Toggle1);
    EXPECT_TRUE((first == zero && second == one) || (first == one && second == zero))
        << ::testing::PrintToString(first) << "\n"
        << ::testing::PrintToString(second);
  }
}

TEST(ParsedSignalEncoder, KnowsNoOtherProtocol) {
  EXPECT_FALSE(EncodeProtocolCode("NEC ", 0, 0).has_value());
  EXPECT_FALSE(EncodeProtocolCode("XMP", 0, 0).has_value());
}

}  // namespace
}  // namespace velmora
