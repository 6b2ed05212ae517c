#pragma once

#include <QList>
#include <QPointF>

#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

// The time chart's curve of a bit pattern ("0"/"1" characters, "1" for any character but
// "0"): bit i (from 1) reaches its level at x = i, and a change of level gets an extra point
// 0.01 before it at the old level, so that edges stand nearly upright. The level before the
// first bit is 0.
QList<QPointF> SquareWavePoints(std::string_view bitpattern);

// The curve of a frame at its real time scale: `durations` in µs, pulse first, level 1 for a
// pulse and 0 for a space, each edge upright at the time it happens; the curve starts and ends
// at level 0.
QList<QPointF> PulseWavePoints(std::span<const std::uint32_t> durations);

}  // namespace velmora
