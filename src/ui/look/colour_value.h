#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace velmora {

// The settings' 32-bit colour values: 0x00BBGGRR for a plain colour, or 0xFF0000nn for the
// desktop's colour number nn (15, the face of buttons, is the top panel's default).

// The colour a value stands for; a desktop colour is taken from `palette`, and a number the
// desktop does not have is black.
QColor ColorFromValue(std::int32_t value, const QPalette& palette);

// The plain colour value of `color` (what a colour dialog gives is always plain).
std::int32_t ValueFromColor(const QColor& color);

}  // namespace velmora
