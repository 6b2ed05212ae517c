/*
 * A ticker moves a step counter round a cycle longer than the bar is wide, and painting turns the
 * counter into the place of a block clipped to the inside of the frame.
 */
#include "ui/widgets/marquee_bar.h"

#include <QPainter>

namespace velmora {

namespace {

constexpr int kStepMs = 40;
constexpr int kBlockSteps = 12;  // the block's width, in steps

}  // namespace

MarqueeBar::MarqueeBar(const QColor& barColor, QWidget* parent)
    : QProgressBar(parent), barColor_(barColor), ticker_(new FrameTicker(this, kStepMs, [this] {
        step_ = (step_ + 1) % (kStepsAcross + kBlockSteps);
        update();
      })) {
  setRange(0, 0);  // tells screen readers that no end is known
  setTextVisible(false);
}

void MarqueeBar::Start() {
  ticker_->SetRunning(true);
}

void MarqueeBar::Stop() {
  ticker_->SetRunning(false);
}

void MarqueeBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(palette().color(QPalette::Dark));
  painter.setBrush(Qt::white);
  painter.drawRect(frame);
  const QRectF inside = frame.adjusted(1.5, 1.5, -1.5, -1.5);
  const qreal stepWidth = inside.width() / kStepsAcross;
  // At step 0 the block lies wholly left of the bar, at step 12 its left edge meets the inner
  // edge, and at step 51 one step of it still shows.
  const QRectF block(inside.left() + (step_ - kBlockSteps) * stepWidth, inside.top(),
                     kBlockSteps * stepWidth, inside.height());
  painter.fillRect(block.intersected(inside), barColor_);
}

}  // namespace velmora
