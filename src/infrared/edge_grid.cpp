#include "infrared/edge_grid.h"

#include <array>
#include <cmath>

namespace velmora {
namespace {

// Least squares of t = n * unit + start + falling * bias over the edges so far.
class EdgeFitter {
 public:
  void Add(double slot, double falling, double time) {
    const std::array<double, 3> x = {slot, 1.0, falling};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j)
        a_[i][j] += x[i] * x[j];
      b_[i] += x[i] * time;
    }
    ++count_;
  }

  // Unit, start and bias; false while the edges do not determine them.
  bool Solve(double& unit, double& start, double& bias) const {
    if (count_ < 4)
      return false;
    std::array<std::array<double, 4>, 3> m{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j)
        m[i][j] = a_[i][j];
      m[i][3] = b_[i];
    }
    for (int col = 0; col < 3; ++col) {
      int pivot = col;
      for (int r = col + 1; r < 3; ++r) {
        if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
          pivot = r;
      }
      if (std::abs(m[pivot][col]) < 1e-9)
        return false;
      std::swap(m[pivot], m[col]);
      for (int r = 0; r < 3; ++r) {
        if (r == col)
          continue;
        const double f = m[r][col] / m[col][col];
        for (int c = col; c < 4; ++c)
          m[r][c] -= f * m[col][c];
      }
    }
    unit = m[0][3] / m[0][0];
    start = m[1][3] / m[1][1];
    bias = m[2][3] / m[2][2];
    return unit > 0;
  }

 private:
  std::array<std::array<double, 3>, 3> a_{};
  std::array<double, 3> b_{};
  int count_ = 0;
};

}  // namespace

std::optional<GridFit> FitGrid(std::span<const std::uint32_t> durations, double unitGuess,
                               double biasGuess, const GridLimits& limits) {
  if (durations.size() < 3 || unitGuess <= 0)
    return std::nullopt;
  std::vector<double> times = {0.0};
  for (std::uint32_t d : durations)
    times.push_back(times.back() + d);
  // Edge k > 0 ends duration k - 1: a falling edge when that was a pulse.
  const auto falling = [](std::size_t k) { return k % 2 == 1 ? 1.0 : 0.0; };

  // First edge after edge, each placed from the last few edges already on the grid (a drifting
  // clock cannot carry an error along the frame this way, and an edge's scatter is averaged
  // with theirs), the unit and bias refitted as the edges come. Then the grid fitted to all
  // edges, each edge laid on it again, until nothing moves.
  constexpr std::size_t kAnchors = 4;
  constexpr int kFitFrom = 8;
  std::vector<std::int64_t> slots = {0};
  {
    double unit = unitGuess;
    double bias = biasGuess;
    double start = 0;
    EdgeFitter fitter;
    fitter.Add(0, 0, 0);
    for (std::size_t k = 1; k < times.size(); ++k) {
      double position = 0;
      const std::size_t anchors = std::min(kAnchors, k);
      for (std::size_t j = k - anchors; j < k; ++j)
        position += static_cast<double>(slots[j]) +
                    (times[k] - times[j] - (falling(k) - falling(j)) * bias) / unit;
      const auto slot = static_cast<std::int64_t>(std::llround(position / anchors));
      const std::int64_t units = slot - slots.back();
      if (units < 1 || units > static_cast<std::int64_t>(limits.MaxUnits))
        return std::nullopt;
      slots.push_back(slot);
      fitter.Add(static_cast<double>(slot), falling(k), times[k]);
      double u = 0, s = 0, b = 0;
      if (k + 1 >= kFitFrom && fitter.Solve(u, s, b) && u > unitGuess * 0.7 &&
          u < unitGuess * 1.4) {
        unit = u;
        bias = b;
        start = s;
      }
    }
    (void)start;
  }
  double unit = unitGuess;
  double start = 0;
  double bias = biasGuess;
  for (int round = 0; round < 4; ++round) {
    EdgeFitter fitter;
    for (std::size_t k = 0; k < times.size(); ++k)
      fitter.Add(static_cast<double>(slots[k]), falling(k), times[k]);
    if (!fitter.Solve(unit, start, bias) || unit < unitGuess / 2 || unit > unitGuess * 2)
      return std::nullopt;
    bool moved = false;
    for (std::size_t k = 0; k < times.size(); ++k) {
      const auto slot =
          static_cast<std::int64_t>(std::llround((times[k] - start - falling(k) * bias) / unit));
      moved = moved || slot != slots[k];
      slots[k] = slot;
    }
    for (std::size_t k = 1; k < slots.size(); ++k) {
      const std::int64_t units = slots[k] - slots[k - 1];
      if (units < 1 || units > static_cast<std::int64_t>(limits.MaxUnits))
        return std::nullopt;
    }
    if (!moved)
      break;
  }

  GridFit fit;
  fit.Unit = unit;
  fit.Bias = bias;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double residual =
        std::abs((times[k] - start - falling(k) * bias) / unit - static_cast<double>(slots[k]));
    fit.WorstResidual = std::max(fit.WorstResidual, residual);
  }
  // A fit of three numbers to few edges bends towards them: its residuals come out smaller than
  // the edges' true distance from the grid, and another grid may suit them nearly as well. The
  // fewer the edges, the nearer they must lie.
  const double edges = static_cast<double>(times.size());
  if (fit.WorstResidual > limits.MaxResidual * (edges - 3) / edges)
    return std::nullopt;
  for (std::size_t k = 1; k < slots.size(); ++k)
    fit.Units.push_back(static_cast<std::uint32_t>(slots[k] - slots[k - 1]));
  return fit;
}

std::vector<std::uint8_t> GridLevels(const GridFit& fit) {
  std::vector<std::uint8_t> levels;
  for (std::size_t i = 0; i < fit.Units.size(); ++i)
    levels.insert(levels.end(), fit.Units[i], i % 2 == 0 ? 1 : 0);
  return levels;
}

}  // namespace velmora
