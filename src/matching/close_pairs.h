#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "matching/packed_pattern.h"
#include "matching/pair_comparison.h"

namespace velmora {

struct ClosePair {
  std::size_t Earlier = 0;  // indexes into the patterns, Earlier < Later
  std::size_t Later = 0;
  PairComparison Comparison;
  Closeness Verdict = Closeness::kNear;
};

// Every pair of `patterns` that the judge of `settings` and `marginPercent` finds near or
// matching, ordered by Earlier and then Later, with exactly ComparePair's values. Each pattern
// is prepared once (aligned at its first level change, cut to MatchLength) so that a pair
// costs a few popcounts; pairs are compared in tiles that stay in the cache, shared among
// `threads` workers (0: one per processor). Empty patterns are never close to anything.
std::vector<ClosePair> FindClosePairs(std::span<const PackedPattern> patterns,
                                      const ComparisonSettings& settings, double marginPercent,
                                      unsigned threads = 0);

}  // namespace velmora
