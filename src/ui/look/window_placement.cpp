/*
 * Places windows on the screens and converts between a stored geometry and a live one. Positions
 * are those of the outer frame, while stored sizes are those of the client area, so FrameMargins
 * is added before fitting and taken off after it. Restoring and storing both go through
 * FitFrameToScreens, which works on plain rectangles and asks neither a window nor a screen for
 * anything.
 */
#include "ui/look/window_placement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velmora {

namespace {

// Beyond any screen, and safe in a QRect.
constexpr std::int64_t kMost = std::int64_t{1} << 24;

void CentreOn(QWidget* window, QPoint centre) {
  QRect frame = window->frameGeometry();
  frame.moveCenter(centre);
  window->move(frame.topLeft());
}

// The length two spans [aStart, aStart + aLength) and [bStart, bStart + bLength) share.
std::int64_t Shared(std::int64_t aStart, std::int64_t aLength, std::int64_t bStart,
                    std::int64_t bLength) {
  // Spans [0, 100) and [80, 200) share 20; with a gap between them the difference is negative and
  // counts as 0.
  return std::max<std::int64_t>(
      0, std::min(aStart + aLength, bStart + bLength) - std::max(aStart, bStart));
}

// Where a span of `length` starts within [areaStart, areaStart + areaLength): as near to
// `start` as it fits, or centred.
std::int64_t Within(std::int64_t start, std::int64_t length, std::int64_t areaStart,
                    std::int64_t areaLength, bool centred) {
  if (centred)
    return areaStart + (areaLength - length) / 2;
  // Needs length <= areaLength, or the upper bound of clamp falls below the lower; the caller cuts
  // the length first. A span of 800 starting at 1500 in an area of 1920 moves back to 1120.
  return std::clamp(start, areaStart, areaStart + areaLength - length);
}

// The frame's margins around the client area; none before a window manager has framed it.
QMargins FrameMargins(const QWidget* window) {
  const QRect client = window->geometry();
  const QRect frame = window->frameGeometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

QRect FitToTheseScreens(const FrameRect& frame, bool placed) {
  QList<QRect> areas;
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (const QScreen* screen : screens)
    areas << screen->availableGeometry();
  // indexOf gives -1 if the primary screen is not in the list; the first screen then stands in.
  const int primary = static_cast<int>(screens.indexOf(QGuiApplication::primaryScreen()));
  return FitFrameToScreens(frame, placed, areas, std::max(primary, 0));
}

}  // namespace

void CentreOnWindow(QWidget* window, const QWidget* owner) {
  if (owner != nullptr) {
    CentreOn(window, owner->frameGeometry().center());
  }
}

void CentreOnScreen(QWidget* window) {
  // A window with a parent is centred on the parent's screen, even if it is on another one itself.
  const QWidget* owner = window->parentWidget();
  if (const QScreen* screen = owner != nullptr ? owner->screen() : window->screen()) {
    CentreOn(window, screen->availableGeometry().center());
  }
}

QRect FitFrameToScreens(const FrameRect& frame, bool placed, const QList<QRect>& areas,
                        int primary) {
  if (areas.isEmpty()) {
    const auto cut = [](std::int64_t value) { return std::clamp(value, -kMost, kMost); };
    return {int(cut(frame.Left)), int(cut(frame.Top)),
            int(std::clamp<std::int64_t>(frame.Width, 1, kMost)),
            int(std::clamp<std::int64_t>(frame.Height, 1, kMost))};
  }
  int landing = -1;
  std::int64_t mostShared = 0;
  // An unplaced frame skips the search, so landing stays -1 and the frame is centred.
  for (int i = 0; placed && i < areas.size(); ++i) {
    const QRect& area = areas[i];
    const std::int64_t shared = Shared(frame.Left, frame.Width, area.left(), area.width()) *
                                Shared(frame.Top, frame.Height, area.top(), area.height());
    // Strictly greater, so the earlier screen wins a tie and a frame that overlaps nothing lands
    // nowhere.
    if (shared > mostShared) {
      mostShared = shared;
      landing = i;
    }
  }
  const bool centred = landing < 0;
  const QRect& area = areas[centred ? std::clamp(primary, 0, int(areas.size()) - 1) : landing];
  // Cut to the area before Within is called, which relies on it; a zero or negative size becomes
  // 1.
  const std::int64_t width = std::clamp<std::int64_t>(frame.Width, 1, area.width());
  const std::int64_t height = std::clamp<std::int64_t>(frame.Height, 1, area.height());
  return {int(Within(frame.Left, width, area.left(), area.width(), centred)),
          int(Within(frame.Top, height, area.top(), area.height(), centred)), int(width),
          int(height)};
}

void RestoreWindowGeometry(QWidget* window, QSize clientSize, std::optional<QPoint> framePosition) {
  const QMargins margins = FrameMargins(window);
  // The origin only fills the gap when there is no position; the flag passed below makes the fit
  // ignore it.
  const QPoint position = framePosition.value_or(QPoint());
  const QRect frame =
      FitToTheseScreens({position.x(), position.y(),
                         std::int64_t{clientSize.width()} + margins.left() + margins.right(),
                         std::int64_t{clientSize.height()} + margins.top() + margins.bottom()},
                        framePosition.has_value());
  // resize takes the client size and move the frame's corner. With margins of 8 left and right, a
  // client width of 640 was fitted as 656 and comes back as 640 here.
  window->resize(frame.size().shrunkBy(margins));
  window->move(frame.topLeft());
}

StoredGeometry GeometryToStore(const QWidget* window) {
  const QMargins margins = FrameMargins(window);
  // normalGeometry is the client area without the frame, hence the margins around it.
  const QRect normal = window->normalGeometry();
  const QRect frame = FitToTheseScreens(
      {std::int64_t{normal.left()} - margins.left(), std::int64_t{normal.top()} - margins.top(),
       std::int64_t{normal.width()} + margins.left() + margins.right(),
       std::int64_t{normal.height()} + margins.top() + margins.bottom()},
      true);
  const QSize client = frame.size().shrunkBy(margins);
  return {client.width(), client.height(), frame.left(), frame.top()};
}

}  // namespace velmora
