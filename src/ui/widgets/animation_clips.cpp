#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

#include "ui/widgets/animation_box.h"

namespace velmora {

namespace {

constexpr int kProgressFrames = 8;
// Which of the four arcs of the signal are lit in each frame: the signal leaves the remote and
// reaches the receiver; frame 0, the still picture, has none.
constexpr std::array<std::array<bool, 4>, kProgressFrames> kLitArcs = {{
    {false, false, false, false},
    {true, false, false, false},
    {true, true, false, false},
    {true, true, true, false},
    {false, true, true, true},
    {false, false, true, true},
    {false, false, false, true},
    {false, false, false, false},
}};

void PaintProgressFrame(QPainter& p, const QRectF& rect, int frame) {
  p.save();
  p.translate(rect.topLeft());
  p.scale(rect.width() / 42, rect.height() / 21);
  const bool sending = frame != 0;
  // The remote's infrared window at the left.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(69, 90, 100));
  p.drawRoundedRect(QRectF(1, 6, 6, 9), 1.5, 1.5);
  p.setBrush(sending ? QColor(255, 23, 68) : QColor(144, 164, 174));
  p.drawEllipse(QPointF(6, 10.5), 2, 2);
  // The arcs of the signal.
  const auto& lit = kLitArcs[static_cast<std::size_t>(frame % kProgressFrames)];
  for (std::size_t i = 0; i < lit.size(); ++i) {
    const qreal r = 5 + 5.5 * static_cast<qreal>(i);
    QPen pen(lit[i] ? QColor(229, 57, 53) : QColor(120, 144, 156, 90), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal span = 80 - 10 * static_cast<qreal>(i);
    p.drawArc(QRectF(6 - r, 10.5 - r, 2 * r, 2 * r), static_cast<int>(-span / 2 * 16),
              static_cast<int>(span * 16));
  }
  // The receiver at the right, its eye lit while a signal arrives.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(55, 71, 79));
  p.drawRoundedRect(QRectF(32, 4, 9, 13), 2, 2);
  p.setBrush(lit[3] ? QColor(255, 82, 82) : QColor(120, 144, 156));
  p.drawEllipse(QPointF(35, 10.5), 1.6, 1.6);
  p.restore();
}

constexpr int kClosingFrames = 12;

void PaintClosingFrame(QPainter& p, const QRectF& rect, int frame) {
  p.save();
  p.translate(rect.topLeft());
  p.scale(rect.width() / 160, rect.height() / 120);
  const QPointF centre(80, 60);
  // A ring of dots; the bright one goes round, the ones behind it fade.
  for (int i = 0; i < kClosingFrames; ++i) {
    const qreal a = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / kClosingFrames;
    const int behind = (frame - i + kClosingFrames) % kClosingFrames;
    QColor dot = behind == 0 ? QColor(255, 255, 255) : QColor(168, 84, 21);
    dot.setAlpha(behind == 0 ? 255 : 230 - behind * 17);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(centre + QPointF(44 * std::cos(a), 44 * std::sin(a)), 5, 5);
  }
  // The power symbol.
  QPen pen(QColor(255, 255, 255), 6);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(centre.x() - 20, centre.y() - 18, 40, 40), 120 * 16, 300 * 16);
  p.drawLine(QPointF(centre.x(), centre.y() - 26), QPointF(centre.x(), centre.y() - 2));
  p.restore();
}

}  // namespace

AnimationClip ProgressBarClip() {
  return {QStringLiteral("ProgressBar"), QSize(42, 21), kProgressFrames, 120, PaintProgressFrame};
}

AnimationClip ClosingClip() {
  return {QStringLiteral("CLOSING"), QSize(160, 120), kClosingFrames, 80, PaintClosingFrame};
}

}  // namespace velmora
