// The all-pairs search must find exactly the pairs, values and verdicts that comparing every
// pair one by one with the receive path's comparisons gives, whatever the settings, the tiles
// and the number of workers.
#include "matching/close_pairs.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/case_name.h"

namespace velmora {
namespace {

// Families of alike signals (near copies, other lead-ins, other first levels) among unrelated
// ones and a few empty patterns, so that every verdict and every alignment occurs.
std::vector<PackedPattern> Patterns(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<PackedPattern> patterns;
  RemoteDataBlock family{};
  while (patterns.size() < count) {
    const unsigned shape = random() % 8;
    if (shape == 0) {
      patterns.push_back(PackedPattern::Empty());
      continue;
    }
    if (shape == 1 || patterns.empty()) {
      for (auto& byte : family)
        byte = static_cast<std::uint8_t>(random());
      std::fill_n(family.begin(), random() % 8, std::uint8_t{0});
    }
    RemoteDataBlock data = family;
    const unsigned flips = random() % 30;
    for (unsigned f = 0; f < flips; ++f)
      data[20 + random() % 100] ^= static_cast<std::uint8_t>(1U << (random() % 8));
    if (shape == 2)  // a longer quiet lead-in
      std::fill_n(data.begin(), 1 + random() % 6, std::uint8_t{0});
    if (shape == 3)  // a signal that starts high
      data[0] |= 0x80;
    patterns.push_back(PackedPattern::From(data));
  }
  return patterns;
}

std::vector<ClosePair> OneByOne(const std::vector<PackedPattern>& patterns,
                                const ComparisonSettings& settings, double margin) {
  const PairJudge judge(settings, margin);
  std::vector<ClosePair> pairs;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    for (std::size_t j = i + 1; j < patterns.size(); ++j) {
      const PairComparison c = ComparePair(patterns[i], patterns[j], settings);
      const Closeness verdict = judge.Judge(c);
      if (verdict != Closeness::kApart)
        pairs.push_back({i, j, c, verdict});
    }
  }
  return pairs;
}

struct SearchCase {
  int matchLength;
  bool safeMatch;
  double threshold;
  double margin;
};

class ClosePairsTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ClosePairsTest, FindsWhatComparingEveryPairFinds) {
  const SearchCase& p = GetParam();
  const ComparisonSettings settings{p.matchLength, p.threshold, p.safeMatch, 83};
  // 150 patterns: two full tiles and a partial one.
  const std::vector<PackedPattern> patterns = Patterns(150, static_cast<unsigned>(p.matchLength));
  const std::vector<ClosePair> expected = OneByOne(patterns, settings, p.margin);
  for (unsigned threads : {1U, 2U, 3U}) {
    const std::vector<ClosePair> found = FindClosePairs(patterns, settings, p.margin, threads);
    ASSERT_EQ(found.size(), expected.size()) << threads << " workers";
    for (std::size_t k = 0; k < found.size(); ++k) {
      SCOPED_TRACE("pair " + std::to_string(k) + ", " + std::to_string(threads) + " workers");
      EXPECT_EQ(found[k].Earlier, expected[k].Earlier);
      EXPECT_EQ(found[k].Later, expected[k].Later);
      EXPECT_EQ(found[k].Comparison, expected[k].Comparison);  // the values to the last bit
      EXPECT_EQ(found[k].Verdict, expected[k].Verdict);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ClosePairsTest,
    ::testing::Values(SearchCase{700, true, 0.993999963042977, 2}, SearchCase{700, false, 0.95, 5},
                      SearchCase{1920, true, 0.99, 0}, SearchCase{3000, true, 0.99, 1},
                      SearchCase{1919, false, 0.9, 3}, SearchCase{65, true, 0.9, 10},
                      SearchCase{64, false, 0.8, 10}, SearchCase{63, true, 0.97, 0},
                      SearchCase{1, false, 0.5, 60}, SearchCase{0, true, 0.5, 100},
                      SearchCase{-5, true, 0.5, 100}),
    [](const auto& testInfo) {
      return "Length" + testing::Spelled(testInfo.param.matchLength) +
             (testInfo.param.safeMatch ? "_SafeMatch" : "_BitsOnly");
    });

TEST(ClosePairsTest, NoPatternsNoPairs) {
  EXPECT_TRUE(FindClosePairs({}, ComparisonSettings{}, 2).empty());
  const std::vector<PackedPattern> one{PackedPattern::Empty()};
  EXPECT_TRUE(FindClosePairs(one, ComparisonSettings{}, 2).empty());
}

}  // namespace
}  // namespace velmora
