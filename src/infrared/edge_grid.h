#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

// A frame laid on a grid of one time unit: formats whose every pulse and space lasts a whole
// number of units (RC-5's and RC-6's half bits, level-per-unit codes) are read from where each
// edge falls on the grid, not from each duration alone. An edge's position carries the scatter
// of that edge only, where a duration carries two edges' scatter; and the unit, the receiver's
// bias (falling edges late, so pulses longer) and the start are fitted to all edges at once, so
// a remote whose clock runs fast or slow moves nothing.
struct GridFit {
  double Unit = 0;
  double Bias = 0;
  // The number of units of each duration.
  std::vector<std::uint32_t> Units;
  // The largest distance of an edge from its grid line, in units: how sure the reading is.
  double WorstResidual = 0;
};

struct GridLimits {
  // Durations of more units than this are no such format's.
  std::uint32_t MaxUnits = 3;
  // An edge farther than this from every grid line spoils the reading: it might as well
  // belong to the next line, and another frame would be read. (Less for frames of few edges,
  // which the fitted grid follows more closely.)
  double MaxResidual = 0.3;
  // Durations of this many units or more (0: none) are timed apart from the grid: a remote's
  // leaders are often no whole number of its bits' units, and the edges behind such a leader
  // lie on the grid shifted by its remainder. Their units are the nearest whole number.
  std::uint32_t OwnTimedFrom = 0;
};

// Empty when the durations (pulse first) do not lie on a grid near `unitGuess`.
std::optional<GridFit> FitGrid(std::span<const std::uint32_t> durations, double unitGuess,
                               double biasGuess, const GridLimits& limits);

// The levels, unit by unit (1 for a pulse), of a fitted frame.
std::vector<std::uint8_t> GridLevels(const GridFit& fit);

}  // namespace velmora
