#include "infrared/nominal_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "infrared/edge_grid.h"

namespace velmora {
namespace {

// With the protocol's make-up checked besides, an edge may lie a little farther from its line
// than a generic grid allows.
constexpr double kMaxResidual = 0.46;

// The receiver's bias as the pulses show it against whole units of the nominal unit: the one
// that puts them nearest whole units, sought from 0.4 units short to 0.6 units long (a bias
// near half a unit would make the nearest whole number of units of each pulse a coin toss).
double PulseBias(std::span<const std::uint32_t> data, double unit) {
  double best = 0;
  double bestError = -1;
  const double step = unit / 40;
  for (double bias = -0.4 * unit; bias <= 0.6 * unit; bias += step) {
    double error = 0;
    for (std::size_t i = 0; i < data.size(); i += 2) {
      const double units = (data[i] - bias) / unit;
      const double off = units - std::max(1.0, std::round(units));
      error += off * off;
    }
    if (bestError < 0 || error < bestError - 1e-9 ||
        (std::abs(error - bestError) <= 1e-9 && std::abs(bias) < std::abs(best))) {
      bestError = error;
      best = bias;
    }
  }
  return best;
}

// The half-bit levels of `data` (pulse first), or empty when its edges do not lie on a grid near
// `nominal` units of up to `maxUnits`.
}  // namespace

std::vector<std::uint8_t> HalfBits(std::span<const std::uint32_t> data, double nominal,
                                   std::uint32_t maxUnits) {
  const std::optional<GridFit> fit =
      FitGrid(data, nominal, PulseBias(data, nominal), GridLimits{maxUnits, kMaxResidual});
  if (!fit || fit->Unit < nominal * 0.8 || fit->Unit > nominal * 1.25)
    return {};
  return GridLevels(*fit);
}

}  // namespace velmora
