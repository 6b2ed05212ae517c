#include "infrared/duration_clusters.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Gaps this close to the widest (a share of it) are as likely the one that parts two lengths:
// lengths evenly spaced (a soundbar's spaces of 2, 3, 4 and 5 units of 290 µs, sent clean) have
// gaps alike, and which is widest is chance.
constexpr double kNearlyWidest = 0.9;

double MeanOf(const std::vector<std::uint32_t>& sorted, std::size_t a, std::size_t b) {
  std::uint64_t sum = 0;
  for (std::size_t i = a; i < b; ++i)
    sum += sorted[i];
  return static_cast<double>(sum) / static_cast<double>(b - a);
}

double DeviationOf(const std::vector<std::uint32_t>& sorted, std::size_t a, std::size_t b,
                   double mean) {
  double squares = 0;
  for (std::size_t i = a; i < b; ++i)
    squares += (sorted[i] - mean) * (sorted[i] - mean);
  return std::sqrt(squares / static_cast<double>(b - a));
}

// Whether the gap before sorted[step] parts two lengths of sorted[from, to).
bool Parts(const std::vector<std::uint32_t>& sorted, std::size_t from, std::size_t to,
           std::size_t step) {
  const std::uint32_t gap = sorted[step] - sorted[step - 1];
  const double low = MeanOf(sorted, from, step);
  const double high = MeanOf(sorted, step, to);
  const bool ratio = high >= low * kClusterRatio && gap >= kClusterRatioMinGap;
  const bool wide = gap > kClusterMinGap && gap > sorted[step - 1] * kClusterRelativeGap;
  // A step that stands out of both sides' own scatter parts two lengths however near their
  // ratio: lengths a few hundred µs apart (2 and 3 units of 290 µs) would otherwise part at
  // one press and not at the next, as the scatter moves their means.
  const bool clear = step - from >= 2 && to - step >= 2 && gap >= kClusterRatioMinGap &&
                     gap >= kClusterClearGap * std::max({DeviationOf(sorted, from, step, low),
                                                         DeviationOf(sorted, step, to, high),
                                                         kClusterScatterFloor});
  return ratio || wide || clear;
}

void Split(const std::vector<std::uint32_t>& sorted, std::size_t from, std::size_t to,
           std::vector<DurationCluster>& out) {
  std::uint32_t widest = 0;
  for (std::size_t i = from + 1; i < to; ++i)
    widest = std::max(widest, sorted[i] - sorted[i - 1]);
  if (widest > 0) {
    // The widest gap first, then those nearly as wide, widest first.
    std::vector<std::size_t> steps;
    for (std::size_t i = from + 1; i < to; ++i) {
      if (sorted[i] - sorted[i - 1] >= kNearlyWidest * widest)
        steps.push_back(i);
    }
    std::stable_sort(steps.begin(), steps.end(), [&](std::size_t a, std::size_t b) {
      return sorted[a] - sorted[a - 1] > sorted[b] - sorted[b - 1];
    });
    for (std::size_t step : steps) {
      if (Parts(sorted, from, to, step)) {
        Split(sorted, from, step, out);
        Split(sorted, step, to, out);
        return;
      }
    }
  }
  std::uint64_t sum = 0;
  for (std::size_t i = from; i < to; ++i)
    sum += sorted[i];
  out.push_back(DurationCluster{sorted[from], sorted[to - 1],
                                static_cast<std::uint32_t>(sum / (to - from)), to - from});
}

}  // namespace

std::vector<DurationCluster> ClusterDurations(std::span<const std::uint32_t> values) {
  std::vector<std::uint32_t> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  std::vector<DurationCluster> clusters;
  if (!sorted.empty())
    Split(sorted, 0, sorted.size(), clusters);
  return clusters;
}

std::size_t ClusterOf(const std::vector<DurationCluster>& clusters, std::uint32_t value) {
  std::size_t best = 0;
  std::uint32_t bestDistance = UINT32_MAX;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const DurationCluster& c = clusters[i];
    if (value >= c.Low && value <= c.High)
      return i;
    const std::uint32_t distance = value < c.Low ? c.Low - value : value - c.High;
    // The strict comparison gives a tie to the shorter cluster. With no clusters the result is 0,
    // which indexes nothing.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

std::vector<std::uint32_t> PulsesOf(std::span<const std::uint32_t> frame) {
  std::vector<std::uint32_t> pulses;
  for (std::size_t i = 0; i < frame.size(); i += 2)
    pulses.push_back(frame[i]);
  return pulses;
}

std::vector<std::uint32_t> SpacesOf(std::span<const std::uint32_t> frame) {
  std::vector<std::uint32_t> spaces;
  for (std::size_t i = 1; i < frame.size(); i += 2)
    spaces.push_back(frame[i]);
  return spaces;
}

}  // namespace velmora
