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
    if (high != previousHigh)
      points.append(QPointF(x - kEdge, previousHigh ? 1 : 0));
    points.append(QPointF(x, high ? 1 : 0));
    previousHigh = high;
  }
  return points;
}

}  // namespace velmora
