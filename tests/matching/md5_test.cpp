/*
 * Checks MD5 against known digests, and the incremental class against the one-call form. The known
 * answers vouch for MD5Digest, which then serves as the reference for an Md5 object fed in two
 * pieces.
 */
#include "matching/md5.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::string Repeat(const std::string& unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

TEST(MD5Digest, MatchesTheRfc1321TestSuite) {
  struct Case {
    std::string input;
    std::string digest;
  };
  // The inputs of 62 and 80 characters need two blocks: padding and length take at least 9 bytes,
  // so one 64-byte block holds at most 55.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {Repeat("1234567890", 8),
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(MD5Digest(c.input), c.digest) << c.input;
}

TEST(MD5Digest, OfTheEmptySignalIsTheEmptyDataHash) {
  const std::uint8_t zeros[240] = {};
  EXPECT_EQ(MD5Digest(zeros, 240), "cea67ffae620e6410ed0590dc6ec9b92");
}

TEST(Md5, FeedingInPiecesGivesTheSameDigest) {
  // Pieces that straddle the 64-byte block and the 56-byte padding boundary.
  std::string text(200, 'x');
  // Multiples of 7 modulo 256 give 200 different bytes, so lost or swapped bytes alter the input.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
  for (const std::size_t split : {0, 1, 55, 56, 63, 64, 65, 128, 200}) {
    Md5 md5;
    // A split of 0 or 200 makes one of the pieces empty.
    md5.Update(std::string_view(text).substr(0, split));
    md5.Update(std::string_view(text).substr(split));
    EXPECT_EQ(Md5Hex(md5.Final()), MD5Digest(text)) << split;
  }
}

}  // namespace
}  // namespace velmora
