#pragma once

#include <QList>
#include <QPointF>

#include <string_view>

namespace velmora {

// The time chart's curve of a bit pattern ("0"/"1" characters, "1" for any character but
// "0"): bit i (from 1) reaches its level at x = i, and a change of level gets an extra point
// 0.01 before it at the old level, so that edges stand nearly upright. The level before the
// first bit is 0.
QList<QPointF> SquareWavePoints(std::string_view bitpattern);

}  // namespace velmora
