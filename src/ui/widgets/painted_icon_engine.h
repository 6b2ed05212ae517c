#pragma once

#include <QIconEngine>
#include <QString>

#include <functional>

namespace velmora {

// Draws a picture into a rectangle; the picture keeps its proportions to the rectangle.
using PicturePainter = std::function<void(QPainter& painter, const QRectF& rect)>;

// An icon drawn afresh for each size and device pixel ratio it is asked for, so that it is
// sharp at 1x, 2x and any size a tray or list wants. Drawn pixmaps are kept in the pixmap cache
// under the icon's name.
class PaintedIconEngine : public QIconEngine {
 public:
  PaintedIconEngine(QString name, PicturePainter painter);

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
  QString iconName() override { return name_; }
  QString key() const override;
  QIconEngine* clone() const override;

 private:
  QString name_;
  PicturePainter painter_;
};

// A pixmap of `logicalSize` at `devicePixelRatio`, transparent where the picture leaves it.
QPixmap RenderPicture(const PicturePainter& painter, QSizeF logicalSize, qreal devicePixelRatio);

}  // namespace velmora
