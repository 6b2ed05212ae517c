/*
 * The text of the line edit is the only store of the value: reading parses it, writing replaces
 * it, and each change of it is passed on as Changed. Steps and the check on leaving the box both
 * write through SetValue, which clamps.
 */
#include "ui/widgets/spin_edit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <limits>

namespace velmora {

SpinEdit::SpinEdit(int minValue, int maxValue, QWidget* parent)
    : QAbstractSpinBox(parent), minValue_(minValue), maxValue_(maxValue) {
  setAccelerated(true);
  // The first text is set before the connection is made, so construction sends no Changed.
  lineEdit()->setText(QString::number(CheckValue(0)));
  connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::Changed);
}

int SpinEdit::Value() const {
  bool ok = false;
  const int value = text().toInt(&ok);
  return ok ? value : minValue_;
}

void SpinEdit::SetValue(int value) {
  lineEdit()->setText(QString::number(CheckValue(value)));
}

// Takes a long long so that a step past the int range is clamped instead of overflowing: in a box
// without limits, 2147483647 + 1 gives 2147483647.
int SpinEdit::CheckValue(long long value) const {
  if (Unlimited()) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
  }
  return static_cast<int>(std::clamp<long long>(value, minValue_, maxValue_));
}

void SpinEdit::stepBy(int steps) {
  SetValue(CheckValue(static_cast<long long>(Value()) + steps));
  selectAll();
}

// Both arrows stay on at the limits: with limits 1 and 10, a step up from 10 is clamped and writes
// 10 again.
QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
  if (isReadOnly())
    return StepNone;
  return StepUpEnabled | StepDownEnabled;
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
  // Corrected before the base class handles the focus loss and reports the end of editing, so that
  // listeners read a value within the limits.
  if (const int value = Value(); CheckValue(value) != value)
    SetValue(value);
  QAbstractSpinBox::focusOutEvent(event);
}

QSize SpinEdit::sizeHint() const {
  // Room for the widest value the limits allow, as a spin box of numbers has.
  const QString widest =
      Unlimited() ? QStringLiteral("-99999999")
                  : (QString::number(minValue_).size() > QString::number(maxValue_).size()
                         ? QString::number(minValue_)
                         : QString::number(maxValue_));
  ensurePolished();
  const QSize editHint = lineEdit()->sizeHint();
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  const int textWidth = fontMetrics().horizontalAdvance(widest + QStringLiteral("0"));
  const QSize content(textWidth + 4, editHint.height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize SpinEdit::minimumSizeHint() const {
  return sizeHint();
}

}  // namespace velmora
