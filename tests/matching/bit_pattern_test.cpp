/*
 * Pins down the text forms of bits, taken from numbers and from byte runs, and a 16-bit text hash,
 * all against worked values. The cases are independent: each calls its function directly and
 * shares no state with the others.
 */
#include "matching/bit_pattern.h"

#include <gtest/gtest.h>

#include "common/core_texts.h"

namespace velmora {
namespace {

TEST(IntToBin, WritesTheLowestBitsMostSignificantFirst) {
  EXPECT_EQ(IntToBin(5, 8), "00000101");
  EXPECT_EQ(IntToBin(-1, 4), "1111");
  // Only the two lowest bits are written, so the higher ones of 255 drop out without an error.
  EXPECT_EQ(IntToBin(255, 2), "11");
  EXPECT_EQ(IntToBin(INT32_MIN, 32), "1" + std::string(31, '0'));
}

TEST(IntToBin, RejectsDigitsOutsideTwoToThirtyTwo) {
  for (const int digits : {1, 33, 0, -5}) {
    try {
      IntToBin(1, digits);
      FAIL() << digits;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), kTextSecondParameterOutOfRange);
    }
  }
}

TEST(Bitpattern, WritesEachByteMostSignificantBitFirst) {
  const std::uint8_t bytes[] = {0x01, 0xA0};
  EXPECT_EQ(Bitpattern(bytes, 2), "0000000110100000");
  EXPECT_EQ(Bitpattern(bytes, 0), "");
  const std::uint8_t zeros[240] = {};
  EXPECT_EQ(Bitpattern(zeros, 240), std::string(1920, '0'));
}

TEST(TextHash, TakesBytesAsSignedAndKeepsTheLow16Bits) {
  struct Case {
    std::string text;
    int hash;
  };
  // The byte 0x82 counts as -126, and the low 16 bits of that are 65536 - 126 = 65410.
  const Case cases[] = {{"", 0}, {"a", 97}, {"abc", 5446}, {"\x82", 65410}};
  for (const Case& c : cases)
    EXPECT_EQ(TextHash(c.text), c.hash) << c.text;
  // A long text wraps the 32-bit accumulator; the result stays 16 bits.
  const int hash = TextHash(std::string(1000, '\xFF'));
  EXPECT_GE(hash, 0);
  EXPECT_LE(hash, 65535);
}

}  // namespace
}  // namespace velmora
