#include "ui/main_window/lamps.h"

#include <QPainter>

#include <algorithm>
#include <iterator>

#include "ui/common/program_fonts.h"
#include "ui/widgets/accessible_value.h"

namespace velmora {

namespace {

constexpr double kLampFontPixels = 11;

}  // namespace

Lamp::Lamp(const QString& name, QSize designSize, const ColorMeaning* meanings, int meaningCount,
           QWidget* parent)
    : QWidget(parent), designSize_(designSize), meanings_(meanings), meaningCount_(meaningCount) {
  setAccessibleName(name);
  setFont(TahomaFont(kLampFontPixels));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Lamp::SetColor(const QColor& color) {
  if (color == color_) {
    return;
  }
  color_ = color;
  update();
  UpdateAccessibleValue();
}

QString Lamp::Meaning() const {
  for (int i = 0; i < meaningCount_; ++i) {
    if (ToRgb(meanings_[i].Color) == color_.rgb()) {
      return QString::fromLatin1(meanings_[i].Meaning);
    }
  }
  return QStringLiteral("rgb(%1, %2, %3)").arg(color_.red()).arg(color_.green()).arg(color_.blue());
}

void Lamp::UpdateAccessibleValue() {
  SetAccessibleValue(this, QAccessible::Indicator, AccessibleValueText());
}

namespace {

constexpr Lamp::ColorMeaning kStatusMeanings[] = {
    {kLampWhite, "idle"},
    {kLampLearningReady, "learning ready"},
    {kLampFindReady, "find ready"},
    {kLampLearned, "learned"},
};

constexpr Lamp::ColorMeaning kReceiveMeanings[] = {
    {kLampWhite, "idle"},      {kLampPassingOver, "passing over"}, {kLampReceived, "received"},
    {kLampMatched, "matched"}, {kLampLearnedReceive, "learned"},
};

}  // namespace

StatusLamp::StatusLamp(QWidget* parent)
    : Lamp(QStringLiteral("Status lamp"), QSize(103, 21), kStatusMeanings,
           static_cast<int>(std::size(kStatusMeanings)), parent) {
  UpdateAccessibleValue();
}

void StatusLamp::SetText(const QString& text) {
  if (text == text_) {
    return;
  }
  text_ = text;
  update();
  UpdateAccessibleValue();
}

QString StatusLamp::AccessibleValueText() const {
  return text_.isEmpty() ? Meaning() : Meaning() + QStringLiteral(": ") + text_;
}

void StatusLamp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Color());
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignCenter, text_);
}

ReceiveLamp::ReceiveLamp(QWidget* parent)
    : Lamp(QStringLiteral("Receive lamp"), QSize(26, 21), kReceiveMeanings,
           static_cast<int>(std::size(kReceiveMeanings)), parent) {
  UpdateAccessibleValue();
}

void ReceiveLamp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const qreal diameter = std::min(width(), height());
  const QRectF circle((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
  // The edge is smoothed outside the circle only, so that every pixel inside it has the lamp's
  // exact colour.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Color());
  painter.drawEllipse(circle);
  painter.setPen(Qt::black);
  painter.drawText(circle, Qt::AlignCenter, QStringLiteral("R"));
}

}  // namespace velmora
