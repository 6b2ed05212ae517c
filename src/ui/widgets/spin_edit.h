#pragma once

#include <QAbstractSpinBox>

namespace velmora {

// A spin box whose text is free: its value is the text read as a whole number, and a text
// that is none counts as the lower limit. A value outside the limits is brought to the
// nearest one when it is set and when the box loses the focus, not while the user types.
// With both limits 0 the box takes any value.
class SpinEdit : public QAbstractSpinBox {
  Q_OBJECT
  Q_PROPERTY(int value READ Value WRITE SetValue USER true)

 public:
  SpinEdit(int minValue, int maxValue, QWidget* parent = nullptr);

  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  int Value() const;
  // Writes the value, brought within the limits, as the text.
  void SetValue(int value);

  void stepBy(int steps) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The text changed, by typing or by SetValue.
  void Changed();

 protected:
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool Unlimited() const { return minValue_ == 0 && maxValue_ == 0; }
  int CheckValue(long long value) const;

  int minValue_;
  int maxValue_;
};

}  // namespace velmora
