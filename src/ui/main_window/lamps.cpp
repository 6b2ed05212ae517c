#include "ui/main_window/lamps.h"

#include <QPainter>

#include <algorithm>

#include "ui/common/program_fonts.h"
#include "ui/widgets/accessible_value.h"

namespace velmora {

namespace {

constexpr double kLampFontPixels = 11;

}  // namespace

Lamp::Lamp(const QString& name, QSize designSize, QWidget* parent)
    : QWidget(parent), designSize_(designSize) {
  setAccessibleName(name);
  setFont(TahomaFont(kLampFontPixels));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Lamp::SetState(LampState state) {
  if (state == state_)
    return;
  state_ = state;
  update();
  UpdateAccessibleValue();
}

QString Lamp::Meaning() const {
  const std::string_view meaning = MeaningOf(state_);
  return QString::fromLatin1(meaning.data(), static_cast<qsizetype>(meaning.size()));
}

void Lamp::UpdateAccessibleValue() {
  SetAccessibleValue(this, QAccessible::Indicator, AccessibleValueText());
}

StatusLamp::StatusLamp(QWidget* parent)
    : Lamp(QStringLiteral("Status lamp"), QSize(103, 21), parent) {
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
    : Lamp(QStringLiteral("Receive lamp"), QSize(26, 21), parent) {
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
