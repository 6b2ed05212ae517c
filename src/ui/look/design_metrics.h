#pragma once

#include <QWidget>
#include <QtMath>

namespace velmora {

// The windows were designed in pixels at 96 dpi. A design size grows with the screen's
// logical dpi (the user's font scaling); the device pixel ratio of a high-density screen
// scales it again, as Qt does for every size.
inline int DesignPx(const QWidget* widget, int designPixels) {
  return qRound(designPixels * widget->logicalDpiY() / 96.0);
}

}  // namespace velmora
