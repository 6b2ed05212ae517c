/*
 * Checks the two comparisons of patterns written as '0' and '1' characters, and the angle
 * conversions that go with the second. BitCompare measures the share of equal positions after
 * aligning the texts; CosineCompare wants equal lengths and measures a cosine. Both hand the
 * measure back through a reference and return whether it is strictly above the limit, so some
 * tests preset that variable to tell an untouched output from a written one.
 */
#include "matching/compare.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmora {
namespace {

std::string Repeat(std::string_view unit, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += unit;
  return text;
}

TEST(BitCompare, AlignsEachTextAtItsOwnFirstLevelChange) {
  double ratio = 0;
  // The same signal after a longer quiet lead-in: "11010" against "11010".
  EXPECT_TRUE(BitCompare("00011010", "00000011010", ratio, 0.99, 700));
  EXPECT_EQ(ratio, 1.0);
}

TEST(BitCompare, EarlyExitsLeaveTheRatioUntouched) {
  struct Case {
    const char* name;
    std::string stored;
    std::string received;
    int maxBits;
  };
  const Case cases[] = {
      {"empty stored", "", "0101", 700},
      {"empty received", "0101", "", 700},
      {"first characters differ", "0101", "1010", 700},
      {"no level change (nothing learned)", std::string(1920, '0'), "0011", 700},
      {"maxBits zero", "0011", "0011", 0},
      {"maxBits negative", "0011", "0011", -3},
  };
  for (const Case& c : cases) {
    double ratio = -7;
    // Any positive ratio would pass a limit of 0.0, so a false for the equal texts comes from the
    // early exit and not from the threshold.
    EXPECT_FALSE(BitCompare(c.stored, c.received, ratio, 0.0, c.maxBits)) << c.name;
    EXPECT_EQ(ratio, -7) << c.name;
  }
}

TEST(BitCompare, ThresholdIsStrict) {
  // After alignment "1100" against "1101": 3 of 4 equal.
  double ratio = 0;
  EXPECT_FALSE(BitCompare("01100", "01101", ratio, 0.75, 700));
  EXPECT_EQ(ratio, 0.75);
  EXPECT_TRUE(BitCompare("01100", "01101", ratio, 0.7499, 700));
  // Identical patterns reach 1.0, which a threshold of 1.0 still refuses.
  EXPECT_FALSE(BitCompare("0110", "0110", ratio, 1.0, 700));
  EXPECT_TRUE(BitCompare("0110", "0110", ratio, 0.999999, 700));
}

TEST(BitCompare, ComparesOnlyWhatRemainsAndAtMostMaxBits) {
  double ratio = 0;
  // Stored has 3 positions after alignment, received 5: 3 are compared, 2 of them equal.
  EXPECT_TRUE(BitCompare("0110", "011111", ratio, 0.5, 700));
  EXPECT_DOUBLE_EQ(ratio, 2.0 / 3.0);
  // maxBits 1 compares only the first aligned position.
  EXPECT_TRUE(BitCompare("0100", "0111", ratio, 0.5, 1));
  // The aligned texts are "100" and "111", whose first characters agree: 1 of 1.
  EXPECT_EQ(ratio, 1.0);
}

TEST(CosineCompare, SimilarityOfKnownPatterns) {
  struct Case {
    const char* name;
    std::string stored;
    std::string received;
    int maxBits;
    double similarity;
  };
  // Weights of 1 and 2 for the two levels fit these values: constant patterns are then parallel
  // whatever their level. Where every position differs, two neighbouring positions add 2 + 2 to
  // the product and 1 + 4 to each squared length, giving 4 / 5 = 0.8. The limit 1918 is even, so
  // both levels occur equally often; an odd count would miss 0.8 by more than the tolerance.
  const Case cases[] = {
      {"identical", Repeat("0110", 480), Repeat("0110", 480), 1920, 1.0},
      {"all zero against all one is parallel", std::string(1920, '0'), std::string(1920, '1'), 1920, 1.0},
      {"every position differs", Repeat("01", 960), Repeat("10", 960), 1918, 0.8},
  };
  for (const Case& c : cases) {
    double similarity = -1;
    CosineCompare(c.stored, c.received, similarity, 0.5, c.maxBits);
    EXPECT_NEAR(similarity, c.similarity, 1e-15) << c.name;
  }
  EXPECT_NEAR(SimilarityAngle(0.8), 53.13010235415598, 1e-9);
  EXPECT_EQ(SimilarityAngle(1.0), 90.0);
}

TEST(CosineCompare, NeverComparesTheLastPosition) {
  // Only the last character differs: with L - 1 positions compared the patterns are identical.
  std::string received = Repeat("0110", 480);
  received.back() = received.back() == '1' ? '0' : '1';
  double similarity = 0;
  // The limit of 5000 exceeds the 1920 characters, so the length decides the count: 1919.
  EXPECT_TRUE(CosineCompare(Repeat("0110", 480), received, similarity, 0.99, 5000));
  EXPECT_EQ(similarity, 1.0);
}

TEST(CosineCompare, LengthMismatchAndNothingToCompare) {
  double similarity = -7;
  EXPECT_FALSE(CosineCompare("0101", "010", similarity, 0.5, 700));
  EXPECT_EQ(similarity, -7) << "different lengths leave it untouched";
  EXPECT_FALSE(CosineCompare("", "", similarity, 0.5, 700));
  EXPECT_EQ(similarity, 0) << "nothing to compare sets it to 0";
  // The call before left 0, so the mark is set again to show that a zero limit also writes the
  // value.
  similarity = -7;
  EXPECT_FALSE(CosineCompare("0101", "0101", similarity, 0.5, 0));
  EXPECT_EQ(similarity, 0);
}

TEST(CosineCompare, LimitIsStrict) {
  double similarity = 0;
  const std::string same = Repeat("0110", 480);
  EXPECT_FALSE(CosineCompare(same, same, similarity, 1.0, 1920));
  EXPECT_FALSE(CosineCompare(same, same, similarity, SafeMatchLimit(90), 1920));
  // The sine of 89.999 degrees is about 1 - 1.5e-10, just low enough for a similarity of 1.0 to
  // exceed it.
  EXPECT_TRUE(CosineCompare(same, same, similarity, SafeMatchLimit(89.999), 1920));
}

TEST(SafeMatchLimit, IsTheSineOfTheAngle) {
  EXPECT_NEAR(SafeMatchLimit(83), 0.992546151641322, 1e-12);
  EXPECT_NEAR(SafeMatchLimit(60), 0.866025403784439, 1e-12);
  EXPECT_NEAR(SimilarityAngle(SafeMatchLimit(83)), 83, 1e-9);
}

}  // namespace
}  // namespace velmora
