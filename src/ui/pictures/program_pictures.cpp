#include "ui/pictures/program_pictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "ui/look/program_fonts.h"
#include "ui/widgets/painted_icon_engine.h"

namespace velmora {

namespace {

// Small pictures are drawn on a grid of 16 x 16 units, so that at 16 pixels one unit is one
// pixel and the shapes stay on whole pixels.
constexpr qreal kIconUnits = 16;

// Maps the unit grid onto a rectangle for as long as it lives.
class UnitGrid {
 public:
  UnitGrid(QPainter& painter, const QRectF& rect, qreal unitsWide, qreal unitsHigh)
      : painter_(painter) {
    painter_.save();
    painter_.translate(rect.topLeft());
    painter_.scale(rect.width() / unitsWide, rect.height() / unitsHigh);
  }
  UnitGrid(const UnitGrid&) = delete;
  UnitGrid& operator=(const UnitGrid&) = delete;
  ~UnitGrid() { painter_.restore(); }

 private:
  QPainter& painter_;
};

QPen Outline(const QColor& color, qreal width) {
  QPen pen(color, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

QLinearGradient Vertical(qreal top, qreal bottom, const QColor& from, const QColor& to) {
  QLinearGradient gradient(0, top, 0, bottom);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  return gradient;
}

// A remote control standing upright in `body`, its infrared window at the top.
void DrawRemote(QPainter& p, const QRectF& body, const QColor& window, bool light) {
  const qreal w = body.width();
  const QColor face = light ? QColor(236, 239, 241) : QColor(69, 90, 100);
  const QColor shade = light ? QColor(176, 190, 197) : QColor(38, 50, 56);
  const QColor keys = light ? QColor(69, 90, 100) : QColor(207, 216, 220);
  p.setPen(Outline(shade.darker(130), w * 0.1));
  p.setBrush(Vertical(body.top(), body.bottom(), face, shade));
  p.drawRoundedRect(body, w * 0.28, w * 0.28);
  p.setPen(Qt::NoPen);
  p.setBrush(window);
  p.drawRoundedRect(QRectF(body.left() + w * 0.3, body.top() - w * 0.06, w * 0.4, w * 0.2),
                    w * 0.08, w * 0.08);
  p.setBrush(QColor(229, 57, 53));
  p.drawEllipse(QPointF(body.center().x(), body.top() + w * 0.5), w * 0.16, w * 0.16);
  p.setBrush(keys);
  const qreal key = w * 0.13;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 2; ++column) {
      const QPointF centre(body.left() + w * (0.3 + 0.4 * column),
                           body.top() + w * 0.95 + row * w * 0.38);
      if (centre.y() + key < body.bottom() - w * 0.15) {
        p.drawEllipse(centre, key, key);
      }
    }
  }
}

// Arcs of an infrared signal leaving `origin` in the direction `angleDegrees` (0 to the right,
// counter-clockwise), the first at `firstRadius`, `count` of them `step` apart.
void DrawWaves(QPainter& p, QPointF origin, qreal angleDegrees, qreal firstRadius, qreal step,
               int count, const QPen& pen) {
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < count; ++i) {
    const qreal r = firstRadius + step * i;
    p.drawArc(QRectF(origin.x() - r, origin.y() - r, 2 * r, 2 * r),
              static_cast<int>((angleDegrees - 45) * 16), 90 * 16);
  }
}

// A round badge with a white symbol, at the lower right of a tray image.
void DrawBadge(QPainter& p, const QColor& fill, const std::function<void(QPainter&)>& symbol) {
  p.setPen(Outline(Qt::white, 1));
  p.setBrush(fill);
  p.drawEllipse(QPointF(11.5, 11.5), 4, 4);
  p.setPen(Outline(Qt::white, 1.3));
  p.setBrush(Qt::white);
  symbol(p);
}

void PaintTrayImage(QPainter& p, const QRectF& rect, int index) {
  UnitGrid grid(p, rect, kIconUnits, kIconUnits);
  const bool receiving = index == 4;
  DrawRemote(p, QRectF(3, 1.5, 7, 13.5), receiving ? QColor(255, 23, 68) : QColor(120, 144, 156),
             false);
  switch (index) {
    case 1:  // learning ready: a signal is about to go in
      DrawBadge(p, QColor(0, 176, 0), [](QPainter& q) {
        q.drawLine(QPointF(11.5, 9), QPointF(11.5, 13.5));
        q.drawLine(QPointF(9.7, 11.8), QPointF(11.5, 13.5));
        q.drawLine(QPointF(13.3, 11.8), QPointF(11.5, 13.5));
      });
      break;
    case 2:  // learned
      DrawBadge(p, QColor(216, 67, 216), [](QPainter& q) {
        q.setBrush(Qt::NoBrush);
        q.drawPolyline(QPolygonF({QPointF(9.6, 11.6), QPointF(11, 13), QPointF(13.6, 10)}));
      });
      break;
    case 3:  // matched: a command runs
      DrawBadge(p, QColor(255, 128, 64), [](QPainter& q) {
        q.setPen(Qt::NoPen);
        q.drawPolygon(QPolygonF({QPointF(10.3, 9.4), QPointF(14, 11.5), QPointF(10.3, 13.6)}));
      });
      break;
    case 4:  // a signal arrives
      DrawWaves(p, QPointF(9.5, 4.5), -15, 2.5, 2, 3, Outline(QColor(255, 23, 68), 1.2));
      break;
    case 5:  // find ready
      DrawBadge(p, QColor(0, 172, 193), [](QPainter& q) {
        q.setBrush(Qt::NoBrush);
        q.drawEllipse(QPointF(11, 11), 1.7, 1.7);
        q.drawLine(QPointF(12.3, 12.3), QPointF(13.8, 13.8));
      });
      break;
    default:
      break;
  }
}

// A television with its screen, the frame in `frame`.
void DrawTelevision(QPainter& p, const QColor& frame) {
  p.setPen(Outline(frame.darker(140), 1));
  p.setBrush(frame);
  p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9.5), 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(Vertical(6, 12.5, QColor(227, 242, 253), QColor(144, 202, 249)));
  p.drawRect(QRectF(3, 6, 10, 6.5));
}

void PaintKindImage(QPainter& p, const QRectF& rect, int index) {
  UnitGrid grid(p, rect, kIconUnits, kIconUnits);
  switch (index) {
    case 0: {  // tuner select: a television with its antenna
      p.setPen(Outline(QColor(13, 71, 161), 1));
      p.drawLine(QPointF(8, 4.5), QPointF(4.5, 1));
      p.drawLine(QPointF(8, 4.5), QPointF(11.5, 1));
      DrawTelevision(p, QColor(21, 101, 192));
      break;
    }
    case 1: {  // channel select: the number keys
      p.setPen(Outline(QColor(27, 94, 32), 1));
      p.setBrush(QColor(232, 245, 233));
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(46, 125, 50));
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
          p.drawRect(QRectF(3.5 + column * 3.5, 3.5 + row * 3.5, 2.5, 2.5));
        }
      }
      break;
    }
    case 2: {  // control: a tuner's button
      p.setPen(Outline(QColor(230, 81, 0), 1));
      p.setBrush(Vertical(1.5, 14.5, QColor(255, 183, 77), QColor(245, 124, 0)));
      p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({QPointF(6, 4.5), QPointF(11.5, 8), QPointF(6, 11.5)}));
      break;
    }
    case 3: {  // extended control: the viewer's sound and screen
      p.setPen(Outline(QColor(74, 20, 140), 1));
      p.setBrush(QColor(123, 31, 162));
      p.drawPolygon(QPolygonF({QPointF(1.5, 6), QPointF(4.5, 6), QPointF(8.5, 2.5),
                               QPointF(8.5, 13.5), QPointF(4.5, 10), QPointF(1.5, 10)}));
      DrawWaves(p, QPointF(8.5, 8), 0, 2.5, 3, 2, Outline(QColor(123, 31, 162), 1.3));
      break;
    }
    case 4: {  // test: a sample message
      p.setPen(Outline(QColor(245, 127, 23), 1));
      p.setBrush(QColor(255, 235, 59));
      QPainterPath bubble;
      bubble.addRoundedRect(QRectF(1.5, 1.5, 13, 9.5), 2.5, 2.5);
      bubble.moveTo(4.5, 10.5);
      bubble.lineTo(4, 14.5);
      bubble.lineTo(8.5, 10.5);
      p.drawPath(bubble.simplified());
      p.setPen(Outline(QColor(93, 64, 55), 1.6));
      p.drawLine(QPointF(8, 3.8), QPointF(8, 6.8));
      p.drawPoint(QPointF(8, 9));
      break;
    }
    case 5: {  // multiple control: steps up and down
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 137, 123));
      p.drawPolygon(QPolygonF({QPointF(4.5, 1), QPointF(8.5, 6), QPointF(6, 6), QPointF(6, 14.5),
                               QPointF(3, 14.5), QPointF(3, 6), QPointF(0.5, 6)}));
      p.drawPolygon(
          QPolygonF({QPointF(11.5, 15), QPointF(15.5, 10), QPointF(13, 10), QPointF(13, 1.5),
                     QPointF(10, 1.5), QPointF(10, 10), QPointF(7.5, 10)}));
      break;
    }
    case 6: {  // execute: a program's window starting
      p.setPen(Outline(QColor(69, 90, 100), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 2.5, 13, 11));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(69, 90, 100));
      p.drawRect(QRectF(1.5, 2.5, 13, 2.5));
      p.setBrush(QColor(67, 160, 71));
      p.drawPolygon(QPolygonF({QPointF(6, 6.5), QPointF(11, 9.25), QPointF(6, 12)}));
      break;
    }
    case 7: {  // hot key: a key cap
      p.setPen(Outline(QColor(97, 97, 97), 1));
      p.setBrush(QColor(189, 189, 189));
      p.drawRoundedRect(QRectF(1.5, 2, 13, 12.5), 2, 2);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(250, 250, 250));
      p.drawRoundedRect(QRectF(3, 3, 10, 8.5), 1.5, 1.5);
      p.setPen(Outline(QColor(66, 66, 66), 1.3));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({QPointF(5.5, 10), QPointF(8, 4.5), QPointF(10.5, 10)}));
      p.drawLine(QPointF(6.6, 8), QPointF(9.4, 8));
      break;
    }
    default:
      break;
  }
}

void PaintStateImage(QPainter& p, const QRectF& rect, int index) {
  UnitGrid grid(p, rect, kIconUnits, kIconUnits);
  if (index == 0) {  // learned data: a signal's square wave
    p.setPen(Outline(QColor(46, 125, 50), 1));
    p.setBrush(QColor(232, 245, 233));
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
    p.setPen(Outline(QColor(27, 94, 32), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(3, 10), QPointF(5, 10), QPointF(5, 6), QPointF(7.5, 6),
                              QPointF(7.5, 10), QPointF(9, 10), QPointF(9, 6), QPointF(11.5, 6),
                              QPointF(11.5, 10), QPointF(13, 10)}));
  } else {  // found: a star
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
      const qreal r = (i % 2 == 0) ? 7 : 3;
      const qreal a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
      star << QPointF(8 + r * std::cos(a), 8.6 + r * std::sin(a));
    }
    p.setPen(Outline(QColor(230, 81, 0), 1));
    p.setBrush(Vertical(1.5, 14.5, QColor(255, 236, 64), QColor(255, 160, 0)));
    p.drawPolygon(star);
  }
}

void PaintApplicationIcon(QPainter& p, const QRectF& rect) {
  UnitGrid grid(p, rect, kIconUnits, kIconUnits);
  QLinearGradient sky(0, 0, 16, 16);
  sky.setColorAt(0, QColor(30, 136, 229));
  sky.setColorAt(1, QColor(13, 71, 161));
  QPainterPath tile;
  tile.addRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawPath(tile);
  p.setClipPath(tile);
  p.save();
  p.translate(7.2, 9);
  p.rotate(-25);
  DrawRemote(p, QRectF(-2.4, -5, 4.8, 10.8), QColor(255, 82, 82), true);
  p.restore();
  DrawWaves(p, QPointF(4.8, 4.2), 35, 3.5, 2.7, 3, Outline(QColor(255, 193, 7), 1.1));
}

void PaintZeroClear(QPainter& p, const QRectF& rect) {
  UnitGrid grid(p, rect, kIconUnits, kIconUnits);
  p.setPen(Outline(QColor(120, 144, 156), 1));
  p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
  p.save();
  p.translate(8.5, 8);
  p.rotate(-40);
  p.setPen(Outline(QColor(84, 110, 122), 1));
  p.setBrush(QColor(255, 255, 255));
  p.drawRoundedRect(QRectF(-6.5, -3, 13, 6), 1.5, 1.5);
  p.setBrush(QColor(240, 98, 146));
  p.drawRoundedRect(QRectF(-6.5, -3, 5.5, 6), 1.5, 1.5);
  p.restore();
}

QIcon Painted(const QString& name, PicturePainter painter) {
  return QIcon(new PaintedIconEngine(name, std::move(painter)));
}

}  // namespace

QIcon TrayImage(int index) {
  if (index < 0 || index >= kTrayImageCount) {
    return {};
  }
  return Painted(QStringLiteral("tray-%1").arg(index),
                 [index](QPainter& p, const QRectF& r) { PaintTrayImage(p, r, index); });
}

QIcon KindImage(int index) {
  if (index < 0 || index >= kKindImageCount) {
    return {};
  }
  return Painted(QStringLiteral("kind-%1").arg(index),
                 [index](QPainter& p, const QRectF& r) { PaintKindImage(p, r, index); });
}

QIcon StateImage(int index) {
  if (index < 0 || index >= kStateImageCount) {
    return {};
  }
  return Painted(QStringLiteral("state-%1").arg(index),
                 [index](QPainter& p, const QRectF& r) { PaintStateImage(p, r, index); });
}

QIcon ApplicationIcon() {
  return Painted(QStringLiteral("application"), PaintApplicationIcon);
}

QIcon ZeroClearImage() {
  return Painted(QStringLiteral("zero-clear"), PaintZeroClear);
}

void PaintLeftStrip(QPainter& p, const QRectF& rect) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QLinearGradient band(rect.left(), 0, rect.right(), 0);
  band.setColorAt(0, QColor(21, 101, 192));
  band.setColorAt(1, QColor(13, 71, 161));
  p.fillRect(rect, band);
  // A signal running down the strip, one pulse every 24 pixels.
  QPolygonF wave;
  const qreal low = rect.left() + rect.width() * 0.35;
  const qreal high = rect.left() + rect.width() * 0.65;
  for (qreal y = rect.top() - 24; y < rect.bottom() + 24; y += 24) {
    wave << QPointF(low, y) << QPointF(low, y + 10) << QPointF(high, y + 10)
         << QPointF(high, y + 16) << QPointF(low, y + 16);
  }
  p.setClipRect(rect);
  p.setPen(Outline(QColor(255, 255, 255, 70), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(wave);
  p.setPen(QPen(QColor(255, 255, 255, 50), 1));
  p.drawLine(QPointF(rect.right() - 0.5, rect.top()), QPointF(rect.right() - 0.5, rect.bottom()));
  p.restore();
}

void PaintAboutPicture(QPainter& p, const QRectF& rect) {
  UnitGrid grid(p, rect, 320, 240);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 320, 240);
  sky.setColorAt(0, QColor(13, 71, 161));
  sky.setColorAt(1, QColor(0, 131, 143));
  p.fillRect(QRectF(0, 0, 320, 240), sky);

  // A received signal across the picture, faint.
  QPolygonF wave;
  const std::array<int, 14> widths = {14, 6, 6, 18, 6, 6, 12, 12, 6, 18, 6, 6, 12, 6};
  qreal x = 0;
  bool high = false;
  for (std::size_t i = 0; x < 320; ++i) {
    const qreal y = high ? 150 : 170;
    wave << QPointF(x, y);
    x += widths[i % widths.size()] * 1.5;
    wave << QPointF(x, y);
    high = !high;
  }
  p.setPen(Outline(QColor(255, 255, 255, 45), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(wave);

  p.save();
  p.translate(78, 118);
  p.rotate(-18);
  DrawRemote(p, QRectF(-26, -72, 52, 150), QColor(255, 82, 82), true);
  p.restore();
  DrawWaves(p, QPointF(72, 50), 40, 16, 13, 3, Outline(QColor(255, 193, 7, 220), 5));

  QFont title = TahomaFont(26);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRectF(128, 52, 186, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmora"));
  p.drawText(QRectF(128, 88, 186, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Remote"));
  p.setPen(Outline(QColor(255, 193, 7), 3));
  p.drawLine(QPointF(130, 134), QPointF(190, 134));

  // A darker band where the box puts its button and version text.
  p.fillRect(QRectF(0, 200, 320, 40), QColor(0, 0, 0, 70));
}

}  // namespace velmora
