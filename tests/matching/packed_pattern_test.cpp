// The packed comparisons must agree with the character definitions in every result: the
// boolean, the measured value to the last bit, and an untouched output on early exits.
#include "matching/packed_pattern.h"

#include <gtest/gtest.h>

#include <random>

#include "matching/bit_pattern.h"
#include "matching/compare.h"

namespace velmora {
namespace {

constexpr double kUntouched = -12345.0;

void ExpectSameResults(const RemoteDataBlock& a, const RemoteDataBlock& b, int maxBits,
                       double threshold, const std::string& what) {
  const std::string textA = Bitpattern(a.data(), a.size());
  const std::string textB = Bitpattern(b.data(), b.size());
  const PackedPattern packedA = PackedPattern::From(a);
  const PackedPattern packedB = PackedPattern::From(b);

  double ratio = kUntouched, packedRatio = kUntouched;
  const bool bit = BitCompare(textA, textB, ratio, threshold, maxBits);
  const bool packedBit = PackedBitCompare(packedA, packedB, packedRatio, threshold, maxBits);
  ASSERT_EQ(bit, packedBit) << what;
  ASSERT_EQ(ratio, packedRatio) << what;  // bit-exact, not near

  double similarity = kUntouched, packedSimilarity = kUntouched;
  const bool cosine = CosineCompare(textA, textB, similarity, threshold, maxBits);
  const bool packedCosine =
      PackedCosineCompare(packedA, packedB, packedSimilarity, threshold, maxBits);
  ASSERT_EQ(cosine, packedCosine) << what;
  ASSERT_EQ(similarity, packedSimilarity) << what;
}

RemoteDataBlock Filled(std::uint8_t value) {
  RemoteDataBlock block;
  block.fill(value);
  return block;
}

TEST(PackedPattern, AgreesWithTheTextComparisonsOnRandomPairs) {
  std::mt19937_64 random(20261215);
  std::uniform_int_distribution<int> maxBitsDist(-2, 2100);
  std::uniform_real_distribution<double> thresholdDist(0.0, 1.0);
  RemoteDataBlock a{}, b{};
  for (int pair = 0; pair < 100000; ++pair) {
    // Mix fully random blocks with near copies and signals behind quiet lead-ins, so that
    // both outcomes and every alignment occur.
    for (auto& byte : a)
      byte = static_cast<std::uint8_t>(random());
    const int shape = pair % 4;
    if (shape == 0) {
      for (auto& byte : b)
        byte = static_cast<std::uint8_t>(random());
    } else {
      b = a;
      const int flips = static_cast<int>(random() % 40);
      for (int f = 0; f < flips; ++f)
        b[random() % b.size()] ^= static_cast<std::uint8_t>(1U << (random() % 8));
    }
    if (shape == 2)
      std::fill_n(a.begin(), random() % 120, std::uint8_t{0});
    if (shape == 3)
      std::fill_n(b.begin(), random() % 120, std::uint8_t{0xFF});
    const double threshold = pair % 10 == 0 ? 0.5 : thresholdDist(random);
    ExpectSameResults(a, b, maxBitsDist(random), threshold, "pair " + std::to_string(pair));
  }
}

TEST(PackedPattern, AgreesOnAdversarialPatterns) {
  RemoteDataBlock lastChange = Filled(0);
  lastChange.back() = 0x01;  // the only level change at the very last bit
  RemoteDataBlock lastChangeOnes = Filled(0xFF);
  lastChangeOnes.back() = 0xFE;
  RemoteDataBlock firstBit = Filled(0x55);
  firstBit[0] = 0xD5;  // differs from 0x55... only in the first bit
  RemoteDataBlock alternating = Filled(0xAA);
  RemoteDataBlock wordEdge = Filled(0);
  wordEdge[8] = 0x80;  // first change exactly at a 64-bit word boundary
  RemoteDataBlock wordEdgeLate = Filled(0);
  wordEdgeLate[16] = 0x80;

  const RemoteDataBlock blocks[] = {Filled(0),      Filled(0xFF), lastChange,
                                    lastChangeOnes, firstBit,     Filled(0x55),
                                    alternating,    wordEdge,     wordEdgeLate};
  const int maxBitsCases[] = {-1, 0, 1, 2, 63, 64, 65, 700, 1918, 1919, 1920, 1921, 100000};
  const double thresholds[] = {0.0, 0.5, 0.993999963042977, 1.0};
  int index = 0;
  for (const auto& a : blocks) {
    for (const auto& b : blocks) {
      for (const int maxBits : maxBitsCases) {
        for (const double threshold : thresholds) {
          ExpectSameResults(
              a, b, maxBits, threshold,
              "case " + std::to_string(index) + " maxBits " + std::to_string(maxBits));
        }
      }
      ++index;
    }
  }
}

TEST(PackedPattern, EmptyPatternBehavesAsTheEmptyText) {
  const PackedPattern empty = PackedPattern::Empty();
  const PackedPattern full = PackedPattern::From(Filled(0x0F));
  double value = kUntouched;
  EXPECT_FALSE(PackedBitCompare(empty, full, value, 0.0, 700));
  EXPECT_FALSE(PackedBitCompare(full, empty, value, 0.0, 700));
  EXPECT_FALSE(PackedCosineCompare(empty, full, value, 0.0, 700));
  EXPECT_EQ(value, kUntouched);
  // Both empty: the text comparison sets 0 and finds nothing to compare.
  EXPECT_FALSE(PackedCosineCompare(empty, empty, value, 0.0, 700));
  EXPECT_EQ(value, 0.0);
}

// The pass over the table reads the packed form, reception and the commands the block: a
// block that differs from all zero in any one bit, or only in bit 0's level, holds a signal.
TEST(HoldsNoSignal, PackedFormAgreesWithTheBlock) {
  struct Case {
    const char* what;
    std::size_t byte;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"all zero", 0, 0x00},       {"first bit set", 0, 0x80},
      {"second bit set", 0, 0x40}, {"last bit set", kRemoteDataSize - 1, 0x01},
      {"middle byte", 120, 0x10},
  };
  for (const Case& c : cases) {
    RemoteDataBlock block{};
    block[c.byte] = c.value;
    EXPECT_EQ(HoldsNoSignal(block), c.value == 0) << c.what;
    EXPECT_EQ(HoldsNoSignal(PackedPattern::From(block)), HoldsNoSignal(block)) << c.what;
  }
  for (const std::uint8_t fill : {0x01, 0x7F, 0x80, 0xFF}) {
    EXPECT_FALSE(HoldsNoSignal(Filled(fill)));
    EXPECT_FALSE(HoldsNoSignal(PackedPattern::From(Filled(fill)))) << int{fill};
  }
  // Not computed yet: taken for a signal, which then matches nothing.
  EXPECT_FALSE(HoldsNoSignal(PackedPattern::Empty()));
}

}  // namespace
}  // namespace velmora
