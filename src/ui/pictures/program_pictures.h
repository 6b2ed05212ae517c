#pragma once

#include <QIcon>
#include <QPainter>
#include <QRectF>

namespace velmora {

// The program's own pictures, drawn rather than loaded so that they are sharp at every size
// and device pixel ratio. An index out of range gives a null icon.

inline constexpr int kTrayImageCount = 6;
inline constexpr int kKindImageCount = 8;
inline constexpr int kStateImageCount = 2;

// 0 idle, 1 learning ready, 2 learned, 3 matched, 4 signal received (matching), 5 find ready.
QIcon TrayImage(int index);
// By a kind's icon index: 0 tuner select, 1 channel select, 2 control, 3 extended control,
// 4 test, 5 multiple control, 6 execute, 7 hot key.
QIcon KindImage(int index);
// 0 the command has learned data, 1 it was found by the last find.
QIcon StateImage(int index);
QIcon ApplicationIcon();
// The picture of the button that clears the remote data.
QIcon ZeroClearImage();

// The decorative strip at the main window's left (22 pixels wide, any height).
void PaintLeftStrip(QPainter& painter, const QRectF& rect);
inline constexpr int kLeftStripWidth = 22;
// The about box's picture, designed for 320 x 240 and stretched to `rect`.
void PaintAboutPicture(QPainter& painter, const QRectF& rect);

}  // namespace velmora
