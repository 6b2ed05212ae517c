/*
 * Turns bit patterns and pulse lengths into the corner points of a line curve, ready for a line
 * series.
 */
#include "ui/windows/square_wave.h"

namespace velmora {

QList<QPointF> SquareWavePoints(std::string_view bitpattern) {
  constexpr double kEdge = 0.01;
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(bitpattern.size()) * 2);
  bool previousHigh = false;
  double x = 0;
  for (const char bit : bitpattern) {
    ++x;
    const bool high = bit != '0';
    // "011" gives (1, 0), (1.99, 0), (2, 1), (3, 1).
    if (high != previousHigh)
      points.append(QPointF(x - kEdge, previousHigh ? 1 : 0));
    points.append(QPointF(x, high ? 1 : 0));
    previousHigh = high;
  }
  return points;
}

QList<QPointF> PulseWavePoints(std::span<const std::uint32_t> durations) {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(durations.size()) * 2 + 2);
  double x = 0;
  points.append(QPointF(0, 0));
  // Even entries are pulses: {500, 300} goes up at 0, down at 500 and ends at 800. Two points at
  // the same x make the upright edge.
  for (std::size_t i = 0; i < durations.size(); ++i) {
    const double level = i % 2 == 0 ? 1 : 0;
    points.append(QPointF(x, level));
    x += durations[i];
    points.append(QPointF(x, level));
  }
  points.append(QPointF(x, 0));
  return points;
}

}  // namespace velmora
