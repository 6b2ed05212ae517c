/*
 * Paints background and watermark on the viewport first, then lets QTableView draw its rows on
 * top.
 */
#include "ui/main_window/watermark_table_view.h"

#include <QPaintEvent>
#include <QPainter>

namespace velmora {

WatermarkTableView::WatermarkTableView(QWidget* parent) : QTableView(parent) {
  SetBackgroundColor(background_);
}

void WatermarkTableView::SetWatermark(const QImage& image) {
  watermark_ = image;
  viewport()->update();
}

void WatermarkTableView::SetBackgroundColor(const QColor& colour) {
  background_ = colour;
  QPalette colours = viewport()->palette();
  colours.setColor(QPalette::Base, colour);
  viewport()->setPalette(colours);
  viewport()->update();
}

void WatermarkTableView::paintEvent(QPaintEvent* event) {
  {
    // The enclosing block ends this painter before QTableView::paintEvent opens its own, since a
    // paint device takes one active painter at a time.
    QPainter painter(viewport());
    painter.fillRect(event->rect(), background_);
    if (!watermark_.isNull()) {
      // Logical size, not pixels: a 400 x 200 image with pixel ratio 2 counts as 200 x 100, and in
      // a 600 x 400 viewport lands at (200, 150).
      const QSize size = watermark_.deviceIndependentSize().toSize();
      const QRect area = viewport()->rect();
      const QRect target(
          QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
      painter.drawImage(target, watermark_);
    }
  }
  QTableView::paintEvent(event);
}

void WatermarkTableView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // Scrolling moves the painted rows; the watermark must not move with them.
  if (!watermark_.isNull())
    viewport()->update();
}

}  // namespace velmora
