#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>

class QWidget;

namespace velmora {

// Moves `window` so that its frame is centred on `owner`'s frame.
void CentreOnWindow(QWidget* window, const QWidget* owner);
// Moves `window` so that its frame is centred on the work area of the screen it is on.
void CentreOnScreen(QWidget* window);

// A window's frame in screen coordinates, wide enough for whatever a settings file holds.
struct FrameRect {
  std::int64_t Left = 0;
  std::int64_t Top = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
};

// Where a frame goes so that it lies within the work area of the screen it lands on, the
// one it overlaps most: shrunk to that area where larger, moved into it where it sticks out.
// A frame that overlaps no screen, or has no position (`placed` false), comes centred on the
// work area `primary` of `areas`. Empty `areas` (no screen at all) leave the frame as it is,
// cut to what a rectangle holds.
QRect FitFrameToScreens(const FrameRect& frame, bool placed, const QList<QRect>& areas,
                        int primary);

// The main window's geometry as the settings file holds it: the client area's size and the
// frame's top left corner.
struct StoredGeometry {
  int Width = 0;
  int Height = 0;
  int Left = 0;
  int Top = 0;
};

// Restores a top-level window with a client area of `clientSize` at `framePosition` (none:
// centred on the primary screen), fitted within the screens as FitFrameToScreens says, so
// that no stored value, however absurd, makes a window larger than a screen or puts it where
// nobody can reach it.
void RestoreWindowGeometry(QWidget* window, QSize clientSize, std::optional<QPoint> framePosition);
// What of a top-level window's normal (neither maximised nor minimised) geometry the settings
// keep, fitted within the screens in the same way: never a value outside what they allow.
StoredGeometry GeometryToStore(const QWidget* window);

}  // namespace velmora
