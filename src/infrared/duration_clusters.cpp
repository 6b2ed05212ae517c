#include "infrared/duration_clusters.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

void Split(const std::vector<std::uint32_t>& sorted, std::size_t from, std::size_t to,
           std::vector<DurationCluster>& out) {
  std::size_t step = 0;
  std::uint32_t widest = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (sorted[i] - sorted[i - 1] > widest) {
      widest = sorted[i] - sorted[i - 1];
      step = i;
    }
  }
  if (widest > 0) {
    const auto mean = [&](std::size_t a, std::size_t b) {
      std::uint64_t sum = 0;
      for (std::size_t i = a; i < b; ++i)
        sum += sorted[i];
      return static_cast<double>(sum) / static_cast<double>(b - a);
    };
    const double low = mean(from, step);
    const double high = mean(step, to);
    const bool ratio = high >= low * kClusterRatio && widest >= kClusterRatioMinGap;
    const bool wide = widest > kClusterMinGap && widest > sorted[step - 1] * kClusterRelativeGap;
    // A step that stands out of both sides' own scatter parts two lengths however near their
    // ratio: lengths a few hundred µs apart (2 and 3 units of 290 µs) would otherwise part at
    // one press and not at the next, as the scatter moves their means.
    const auto deviation = [&](std::size_t a, std::size_t b, double m) {
      double squares = 0;
      for (std::size_t i = a; i < b; ++i)
        squares += (sorted[i] - m) * (sorted[i] - m);
      return std::sqrt(squares / static_cast<double>(b - a));
    };
    const bool clear =
        step - from >= 2 && to - step >= 2 && widest >= kClusterRatioMinGap &&
        widest >= kClusterClearGap * std::max({deviation(from, step, low),
                                               deviation(step, to, high), kClusterScatterFloor});
    if (ratio || wide || clear) {
      Split(sorted, from, step, out);
      Split(sorted, step, to, out);
      return;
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
