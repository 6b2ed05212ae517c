/*
 * Runs both packed comparisons on a pair, records which of them really compared something, and
 * grades the outcome as match, near or apart. CompareSamples applies this to every pair within a
 * set of samples and keeps the worst values seen.
 */
#include "matching/pair_comparison.h"

#include <algorithm>
#include <vector>

#include "matching/compare.h"

namespace velmora {

PairComparison ComparePair(const PackedPattern& stored, const PackedPattern& received,
                           const ComparisonSettings& settings) {
  PairComparison c;
  // The comparisons leave their output alone when they stop before comparing: a value they
  // never write tells that apart from a measured 0.
  constexpr double kUnwritten = -1;
  c.Ratio = kUnwritten;
  c.BitMatch =
      PackedBitCompare(stored, received, c.Ratio, settings.MatchThreshold, settings.MatchLength);
  c.BitCompared = c.Ratio != kUnwritten;
  // Puts 0 back, so the marker never reaches callers that compare or minimise ratios.
  if (!c.BitCompared)
    c.Ratio = 0;
  c.Similarity = kUnwritten;
  c.CosineMatch =
      PackedCosineCompare(stored, received, c.Similarity,
                          SafeMatchLimit(settings.SafeMatchThreshold), settings.MatchLength);
  // A comparison that got past its length test but had no position left writes 0, which no
  // compared pair gives (every similarity is at least 0.8).
  c.CosineCompared = c.Similarity > 0;
  if (!c.CosineCompared)
    c.Similarity = 0;
  return c;
}

// A negative margin counts as 0. With the default settings and a margin of 2, the ratio threshold
// drops to about 0.974 and the angle to 81.34 degrees. nearLimit_ is computed from nearAngle_, so
// that member must stay declared before it.
PairJudge::PairJudge(const ComparisonSettings& settings, double marginPercent)
    : safeMatch_(settings.SafeMatch),
      nearThreshold_(settings.MatchThreshold - std::max(marginPercent, 0.0) / 100),
      nearAngle_(settings.SafeMatchThreshold * (1 - std::max(marginPercent, 0.0) / 100)),
      nearLimit_(SafeMatchLimit(nearAngle_)) {}

Closeness PairJudge::Judge(const PairComparison& c) const {
  if (c.BitMatch || (safeMatch_ && c.CosineMatch))
    return Closeness::kMatch;
  // The BitCompared test matters when a large margin pushes the threshold below 0: the ratio 0 of
  // a pair never compared would otherwise pass as near.
  const bool bitNear = c.BitCompared && c.Ratio > nearThreshold_;
  const bool cosineNear = safeMatch_ && c.CosineCompared && c.Similarity > nearLimit_;
  return bitNear || cosineNear ? Closeness::kNear : Closeness::kApart;
}

SampleAgreement CompareSamples(std::span<const RemoteDataBlock> samples,
                               const ComparisonSettings& settings) {
  SampleAgreement agreement;
  agreement.Samples = samples.size();
  std::vector<PackedPattern> patterns;
  patterns.reserve(samples.size());
  for (const RemoteDataBlock& sample : samples)
    patterns.push_back(PackedPattern::From(sample));
  const PairJudge judge(settings, 0);
  // Each pair is taken once, so four samples give six pairs. Fewer than two give none, leaving the
  // lowest values at 1 and 90 and AllMatch true.
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    for (std::size_t j = i + 1; j < patterns.size(); ++j) {
      const PairComparison c = ComparePair(patterns[i], patterns[j], settings);
      ++agreement.Pairs;
      // A pair that could not be compared enters as 0 and pulls the minimum down to it. The two
      // minima may come from different pairs.
      agreement.LowestRatio = std::min(agreement.LowestRatio, c.Ratio);
      agreement.LowestAngle = std::min(agreement.LowestAngle, SimilarityAngle(c.Similarity));
      if (judge.Judge(c) != Closeness::kMatch)
        ++agreement.PairsApart;
    }
  }
  return agreement;
}

}  // namespace velmora
