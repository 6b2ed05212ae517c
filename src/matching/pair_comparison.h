#pragma once

#include <cstddef>
#include <span>

#include "matching/match_defaults.h"
#include "matching/packed_pattern.h"
#include "matching/remote_data.h"

namespace velmora {

// The settings under which reception takes a received signal for a learned one.
struct ComparisonSettings {
  int MatchLength = kDefaultMatchLength;
  double MatchThreshold = kDefaultMatchThreshold;
  bool SafeMatch = true;
  double SafeMatchThreshold = 83;  // degrees
};

// One learned signal, received as it is, against another as stored: the values and results
// of the receive path's two comparisons. Both comparisons give the same for either order.
struct PairComparison {
  double Ratio = 0;  // 0 where the bit comparison stopped before comparing anything
  double Similarity = 0;
  bool BitCompared = false;
  bool CosineCompared = false;
  bool BitMatch = false;
  // Under SafeMatchThreshold, whether or not the safe match is on.
  bool CosineMatch = false;
  friend bool operator==(const PairComparison&, const PairComparison&) = default;
};

// Both comparisons through PackedBitCompare and PackedCosineCompare.
PairComparison ComparePair(const PackedPattern& stored, const PackedPattern& received,
                           const ComparisonSettings& settings);

enum class Closeness {
  kApart,
  kNear,   // would be taken for each other under thresholds loosened by the margin
  kMatch,  // reception takes one for the other: the bit comparison, or the cosine
           // comparison with the safe match on
};

// Judges compared pairs. The margin loosens both thresholds: the bit ratio's by `margin`
// percentage points (MatchThreshold - margin / 100), the angle's by `margin` percent of the
// threshold angle (SafeMatchThreshold * (1 - margin / 100)). A pair is near when it does not
// match but would match under the loosened thresholds, with the same strict tests: a value
// equal to a loosened threshold is not near. A margin of 0 (or below) finds nothing near.
class PairJudge {
 public:
  PairJudge(const ComparisonSettings& settings, double marginPercent);

  Closeness Judge(const PairComparison& comparison) const;
  bool SafeMatch() const { return safeMatch_; }
  double NearThreshold() const { return nearThreshold_; }
  double NearAngle() const { return nearAngle_; }
  double NearLimit() const { return nearLimit_; }

 private:
  bool safeMatch_;
  double nearThreshold_;
  double nearAngle_;
  double nearLimit_;
};

// How alike several samples of one button are: the least alike pair by each comparison.
struct SampleAgreement {
  std::size_t Samples = 0;
  double LowestRatio = 1;   // 0 when a pair's bit comparison compared nothing
  double LowestAngle = 90;  // SimilarityAngle of the least similar pair
  // Pairs that reception would not take for each other; none means any sample, learned,
  // would match every other one received.
  std::size_t PairsApart = 0;
  std::size_t Pairs = 0;
  bool AllMatch() const { return PairsApart == 0; }
};

SampleAgreement CompareSamples(std::span<const RemoteDataBlock> samples,
                               const ComparisonSettings& settings);

}  // namespace velmora
