// When two learned signals count as matching or near, with the thresholds and the margin at
// both sides of their boundaries, and how alike several samples of one button are.
#include "matching/pair_comparison.h"

#include <gtest/gtest.h>

#include <vector>

#include "matching/compare.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

using testing::Varied;

PairComparison Compare(const RemoteDataBlock& a, const RemoteDataBlock& b,
                       const ComparisonSettings& settings) {
  return ComparePair(PackedPattern::From(a), PackedPattern::From(b), settings);
}

const RemoteDataBlock kSignal = testing::Signal(7);

struct BitCase {
  const char* name;
  int flips;  // of 64 compared positions
  double marginPercent;
  Closeness expected;
};

class BitMarginTest : public ::testing::TestWithParam<BitCase> {};

// MatchThreshold 87.5% with a margin of 12.5 points: near above exactly 75%. Both are exact in
// a double, and so is every ratio of 64 positions.
TEST_P(BitMarginTest, JudgesTheRatioAgainstTheThresholdAndTheMargin) {
  const ComparisonSettings settings{64, 0.875, false, 83};
  const PairComparison c = Compare(kSignal, Varied(kSignal, GetParam().flips), settings);
  ASSERT_TRUE(c.BitCompared);
  EXPECT_EQ(c.Ratio, (64.0 - GetParam().flips) / 64);
  EXPECT_EQ(PairJudge(settings, GetParam().marginPercent).Judge(c), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, BitMarginTest,
    ::testing::Values(BitCase{"AboveTheThresholdMatches", 7, 12.5, Closeness::kMatch},
                      BitCase{"AtTheThresholdIsNear", 8, 12.5, Closeness::kNear},
                      BitCase{"AboveTheLoosenedThresholdIsNear", 15, 12.5, Closeness::kNear},
                      BitCase{"AtTheLoosenedThresholdIsApart", 16, 12.5, Closeness::kApart},
                      BitCase{"NoMarginNothingIsNear", 8, 0, Closeness::kApart},
                      BitCase{"NoMarginStillMatches", 7, 0, Closeness::kMatch}),
    [](const auto& param) { return std::string(param.param.name); });

// A pair that only the cosine comparison can relate: the bit comparison stops at once
// because the two signals begin at different levels.
class AngleMarginTest : public ::testing::Test {
 protected:
  AngleMarginTest() {
    a_[0] = 0x80;
    b_ = Varied(a_, 6, 11);
    b_[0] = 0;
  }
  RemoteDataBlock a_ = kSignal;
  RemoteDataBlock b_;
};

TEST_F(AngleMarginTest, NearWhenTheAngleExceedsTheLoosenedThresholdAngle) {
  ComparisonSettings settings{700, 0.9, true, 90};  // 90 degrees: nothing but the same signal
  const PairComparison c = Compare(a_, b_, settings);
  ASSERT_FALSE(c.BitCompared);
  ASSERT_TRUE(c.CosineCompared);
  EXPECT_EQ(c.Ratio, 0);
  const double angle = SimilarityAngle(c.Similarity);
  ASSERT_GT(angle, 85);
  ASSERT_LT(angle, 90);
  // The margin that puts the loosened angle exactly at the pair's, and a hair to each side.
  const double atAngle = (1 - angle / 90) * 100;
  constexpr double kHair = 1e-6;
  EXPECT_EQ(PairJudge(settings, atAngle + kHair).Judge(c), Closeness::kNear);
  EXPECT_EQ(PairJudge(settings, atAngle - kHair).Judge(c), Closeness::kApart);
  EXPECT_NEAR(PairJudge(settings, atAngle).NearAngle(), angle, 1e-9);

  settings.SafeMatch = false;  // the cosine comparison then counts for nothing
  EXPECT_EQ(PairJudge(settings, atAngle + kHair).Judge(c), Closeness::kApart);
}

TEST_F(AngleMarginTest, CosineMatchCountsOnlyWithTheSafeMatchOn) {
  ComparisonSettings settings{700, 0.9, true, 83};
  const PairComparison c = Compare(a_, b_, settings);
  ASSERT_TRUE(c.CosineMatch);
  EXPECT_EQ(PairJudge(settings, 0).Judge(c), Closeness::kMatch);
  settings.SafeMatch = false;
  EXPECT_EQ(PairJudge(settings, 0).Judge(c), Closeness::kApart);
}

TEST(ComparePairTest, NothingComparedIsNeitherMatchNorNear) {
  // MatchLength 0 compares nothing; a margin of 100 would otherwise make anything near.
  const ComparisonSettings settings{0, 0.5, true, 60};
  const PairComparison c = Compare(kSignal, kSignal, settings);
  EXPECT_FALSE(c.BitCompared);
  EXPECT_FALSE(c.CosineCompared);
  EXPECT_EQ(c.Similarity, 0);
  EXPECT_EQ(PairJudge(settings, 100).Judge(c), Closeness::kApart);
}

TEST(ComparePairTest, EitherOrderGivesTheSameValues) {
  const ComparisonSettings settings;
  const RemoteDataBlock other = Varied(kSignal, 9, 5);
  EXPECT_EQ(Compare(kSignal, other, settings), Compare(other, kSignal, settings));
}

TEST(CompareSamplesTest, SamplesThatAgreeMatchEachOther) {
  const ComparisonSettings settings{700, 0.99, false, 83};
  const std::vector<RemoteDataBlock> samples{kSignal, Varied(kSignal, 2), Varied(kSignal, 4)};
  const SampleAgreement agreement = CompareSamples(samples, settings);
  EXPECT_EQ(agreement.Samples, 3U);
  EXPECT_EQ(agreement.Pairs, 3U);
  EXPECT_TRUE(agreement.AllMatch());
  EXPECT_EQ(agreement.LowestRatio, 696.0 / 700);  // the first and the last sample
  EXPECT_LT(agreement.LowestAngle, 90);
}

TEST(CompareSamplesTest, AVaryingSampleIsApartFromTheOthers) {
  // A toggle bit: every other press differs in a whole stretch of the signal.
  const ComparisonSettings settings{700, 0.99, false, 83};
  const RemoteDataBlock toggled = Varied(kSignal, 20);
  const std::vector<RemoteDataBlock> samples{kSignal, toggled, kSignal, Varied(kSignal, 1)};
  const SampleAgreement agreement = CompareSamples(samples, settings);
  EXPECT_EQ(agreement.Pairs, 6U);
  EXPECT_EQ(agreement.PairsApart, 3U);  // the toggled sample against each of the others
  EXPECT_FALSE(agreement.AllMatch());
  EXPECT_EQ(agreement.LowestRatio, 680.0 / 700);

  // The safe match forgives 20 bits of 700.
  EXPECT_TRUE(CompareSamples(samples, {700, 0.99, true, 83}).AllMatch());
}

TEST(CompareSamplesTest, OneSampleHasNoPairs) {
  const std::vector<RemoteDataBlock> samples{kSignal};
  const SampleAgreement agreement = CompareSamples(samples, ComparisonSettings{});
  EXPECT_EQ(agreement.Pairs, 0U);
  EXPECT_TRUE(agreement.AllMatch());
}

}  // namespace
}  // namespace velmora
