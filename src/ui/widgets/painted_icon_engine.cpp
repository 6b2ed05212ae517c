/*
 * Requests for pixels end in scaledPixmap, which looks in the shared pixmap cache first and on a
 * miss has RenderPicture run the picture's painter on a transparent pixmap. Engines with the same
 * name, clones among them, share these drawings, so a name must stand for one picture.
 */
#include "ui/widgets/painted_icon_engine.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

// The sizes a tray, a list or a window decoration usually asks for.
const QList<QSize> kOfferedSizes = {QSize(16, 16), QSize(22, 22), QSize(24, 24),   QSize(32, 32),
                                    QSize(48, 48), QSize(64, 64), QSize(128, 128), QSize(256, 256)};

// The largest square that fits, centred.
QRectF SquareIn(const QRectF& rect) {
  const qreal side = std::min(rect.width(), rect.height());
  return {rect.center().x() - side / 2, rect.center().y() - side / 2, side, side};
}

}  // namespace

PaintedIconEngine::PaintedIconEngine(QString name, PicturePainter painter)
    : name_(std::move(name)), painter_(std::move(painter)) {}

void PaintedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                              QIcon::State state) {
  const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
  // On a 2x screen a 16 x 16 rectangle fetches a 32 x 32 pixmap, which fills it pixel for pixel
  // instead of being stretched.
  painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
}

QPixmap PaintedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return scaledPixmap(size, mode, state, 1.0);
}

QPixmap PaintedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State,
                                        qreal scale) {
  if (size.isEmpty()) {
    return {};
  }
  // The mode is part of the key because Disabled gives another pixmap; the icon state is not,
  // since it does not change the drawing.
  const QString cacheKey = QStringLiteral("velmora-icon:%1:%2x%3@%4:%5")
                               .arg(name_)
                               .arg(size.width())
                               .arg(size.height())
                               .arg(scale)
                               .arg(static_cast<int>(mode));
  QPixmap result;
  if (QPixmapCache::find(cacheKey, &result)) {
    return result;
  }
  // `size` counts device pixels, as QIcon asks for them.
  const QSizeF logicalSize = QSizeF(size) / scale;
  // A size of 48 x 32 at ratio 2 is 24 x 16 logical, so the painter gets the 16 x 16 square from x
  // = 4 and the sides stay transparent.
  const QRectF square = SquareIn(QRectF(QPointF(0, 0), logicalSize));
  result = RenderPicture([this, square](QPainter& p, const QRectF&) { painter_(p, square); },
                         logicalSize, scale);
  if (mode == QIcon::Disabled) {
    // Greying is the work of the widget style, which needs a QApplication; without one the picture
    // keeps its normal colours.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
      QStyleOption option;
      option.palette = QApplication::palette();
      result = app->style()->generatedIconPixmap(mode, result, &option);
    }
  }
  QPixmapCache::insert(cacheKey, result);
  return result;
}

QSize PaintedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
  const int side = std::min(size.width(), size.height());
  return {side, side};
}

QList<QSize> PaintedIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
  return kOfferedSizes;
}

QString PaintedIconEngine::key() const {
  return QStringLiteral("velmora-painted");
}

QIconEngine* PaintedIconEngine::clone() const {
  return new PaintedIconEngine(name_, painter_);
}

QPixmap RenderPicture(const PicturePainter& painter, QSizeF logicalSize, qreal devicePixelRatio) {
  // Rounded, not cut off: a size divided by the ratio and multiplied again can come out just below
  // the whole number.
  QPixmap pixmap(QSize(static_cast<int>(std::lround(logicalSize.width() * devicePixelRatio)),
                       static_cast<int>(std::lround(logicalSize.height() * devicePixelRatio))));
  // Set before the painter opens, so that the picture is drawn in logical units. The fill is
  // needed because a new pixmap starts with undefined content.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  painter(p, QRectF(QPointF(0, 0), logicalSize));
  return pixmap;
}

}  // namespace velmora
