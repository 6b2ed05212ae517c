#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// Durations of one kind (pulses, or spaces) of a frame that belong together: a remote sends a
// few lengths, and a receiver scatters each by tens of microseconds.
struct DurationCluster {
  std::uint32_t Low = 0;
  std::uint32_t High = 0;
  std::uint32_t Mean = 0;
  std::size_t Count = 0;
};

// The clusters of `values`, shortest first. A set of durations is split at its widest step
// between neighbours when the two sides' means differ by a ratio of kClusterRatio (remotes.
// lengths step by half again and more) and the step is kClusterRatioMinGap wide, or when the step
// is wider than kClusterMinGap and kClusterRelativeGap of the shorter side (long lengths a unit
// apart, 5 and 6 units of 833 µs); then each side again. A receiver's scatter, tens of µs, does
// neither.
inline constexpr double kClusterRatio = 1.35;
inline constexpr std::uint32_t kClusterRatioMinGap = 150;
inline constexpr std::uint32_t kClusterMinGap = 400;
inline constexpr double kClusterRelativeGap = 0.12;
// Or when the step is kClusterRatioMinGap wide and kClusterClearGap times the scatter of each
// side (at least kClusterScatterFloor µs), each side of two durations or more.
inline constexpr double kClusterClearGap = 4;
inline constexpr double kClusterScatterFloor = 30;

std::vector<DurationCluster> ClusterDurations(std::span<const std::uint32_t> values);

// The index of the cluster that holds `value`, or of the nearest.
std::size_t ClusterOf(const std::vector<DurationCluster>& clusters, std::uint32_t value);

// Pulses (even indexes) and spaces (odd indexes) of a frame.
std::vector<std::uint32_t> PulsesOf(std::span<const std::uint32_t> frame);
std::vector<std::uint32_t> SpacesOf(std::span<const std::uint32_t> frame);

}  // namespace velmora
