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

// Least squares of t = n * unit + start(stretch) + falling * bias: each stretch's mean taken out,
// the unit and bias are fitted to all stretches at once, then each stretch's start. With one
// stretch this is EdgeFitter's fit.
bool FitStretches(const std::vector<std::int64_t>& slots, const std::vector<double>& times,
                  const std::vector<std::size_t>& stretch, double& unit, double& bias,
                  std::vector<double>& starts) {
  const std::size_t count = starts.size();
  std::vector<std::array<double, 4>> sums(count, {0, 0, 0, 0});
  const auto falling = [](std::size_t k) { return k % 2 == 1 ? 1.0 : 0.0; };
  for (std::size_t k = 0; k < times.size(); ++k) {
    std::array<double, 4>& s = sums[stretch[k]];
    s[0] += static_cast<double>(slots[k]);
    s[1] += falling(k);
    s[2] += times[k];
    s[3] += 1;
  }
  double nn = 0, nf = 0, ff = 0, nt = 0, ft = 0;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const std::array<double, 4>& s = sums[stretch[k]];
    const double n = static_cast<double>(slots[k]) - s[0] / s[3];
    const double f = falling(k) - s[1] / s[3];
    const double t = times[k] - s[2] / s[3];
    nn += n * n;
    nf += n * f;
    ff += f * f;
    nt += n * t;
    ft += f * t;
  }
  const double det = nn * ff - nf * nf;
  if (std::abs(det) < 1e-9 || times.size() < count + 3)
    return false;
  unit = (nt * ff - ft * nf) / det;
  bias = (ft * nn - nt * nf) / det;
  for (std::size_t i = 0; i < count; ++i)
    starts[i] = (sums[i][2] - unit * sums[i][0] - bias * sums[i][1]) / sums[i][3];
  return unit > 0;
}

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
  // Each edge behind a duration timed apart begins a stretch of the grid with a start of its own.
  std::vector<std::size_t> stretch(times.size(), 0);
  for (std::size_t k = 1; k < times.size(); ++k) {
    const bool apart = limits.OwnTimedFrom > 0 &&
                       slots[k] - slots[k - 1] >= static_cast<std::int64_t>(limits.OwnTimedFrom);
    stretch[k] = stretch[k - 1] + (apart ? 1 : 0);
  }
  std::vector<double> starts(stretch.back() + 1, 0.0);
  double unit = unitGuess;
  double bias = biasGuess;
  for (int round = 0; round < 4; ++round) {
    bool solved = false;
    if (starts.size() == 1) {
      EdgeFitter fitter;
      for (std::size_t k = 0; k < times.size(); ++k)
        fitter.Add(static_cast<double>(slots[k]), falling(k), times[k]);
      solved = fitter.Solve(unit, starts[0], bias);
    } else {
      solved = FitStretches(slots, times, stretch, unit, bias, starts);
    }
    if (!solved || unit < unitGuess / 2 || unit > unitGuess * 2)
      return std::nullopt;
    bool moved = false;
    for (std::size_t k = 0; k < times.size(); ++k) {
      const auto slot = static_cast<std::int64_t>(
          std::llround((times[k] - starts[stretch[k]] - falling(k) * bias) / unit));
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
    const double residual = std::abs((times[k] - starts[stretch[k]] - falling(k) * bias) / unit -
                                     static_cast<double>(slots[k]));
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
