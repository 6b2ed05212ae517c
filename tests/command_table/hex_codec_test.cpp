#include "command_table/hex_codec.h"

#include <gtest/gtest.h>

#include <numeric>

#include "support/case_name.h"

namespace velmora {
namespace {

TEST(HexEncode, WritesUpperCasePairsHighDigitFirst) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x0F, 0xA5, 0xFF, 0x10};
  EXPECT_EQ(HexEncode(bytes), "000FA5FF10");
  EXPECT_EQ(HexEncode({}), "");
}

struct DecodeCase {
  std::string_view text;
  std::vector<std::uint8_t> bytes;
};

class HexDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(HexDecodeTest, DecodesUpToTheFirstPairThatIsNotHexadecimal) {
  EXPECT_EQ(HexDecode(GetParam().text), GetParam().bytes) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexDecodeTest,
    ::testing::Values(DecodeCase{"", {}}, DecodeCase{"00ff", {0x00, 0xFF}},
                      DecodeCase{"aBcD", {0xAB, 0xCD}},
                      DecodeCase{"0A1G22", {0x0A}},  // "1G" stops decoding
                      DecodeCase{"0A 122", {0x0A}},  // so does a blank inside a pair
                      DecodeCase{"GG0A", {}},        // a bad first pair gives nothing
                      DecodeCase{"ABC", {0xAB}},     // a lone last digit is no pair
                      DecodeCase{"12-3", {0x12}},    // a sign is no digit
                      DecodeCase{"0x12", {}},        // nor is a prefix
                      DecodeCase{"fF\xff"
                                 "00",
                                 {0xFF}}),  // a byte above 127 stops it too
    [](const auto& testInfo) { return testing::Spelled(testInfo.param.text); });

TEST(HexDecodeInto, StopsWhenTheBufferIsFullAndLeavesTheRestAlone) {
  std::array<std::uint8_t, 4> buffer{};
  buffer.fill(0x77);
  EXPECT_EQ(HexDecodeInto("0102", std::span(buffer).first(3)), 2U);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{1, 2, 0x77, 0x77}));
  EXPECT_EQ(HexDecodeInto("0102030405", std::span(buffer).first(3)), 3U);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{1, 2, 3, 0x77}));
}

TEST(HexCodec, EveryByteValueRoundTrips) {
  std::vector<std::uint8_t> bytes(256);
  std::iota(bytes.begin(), bytes.end(), 0);
  EXPECT_EQ(HexDecode(HexEncode(bytes)), bytes);
}

}  // namespace
}  // namespace velmora
