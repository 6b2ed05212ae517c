#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "session/status_model.h"

namespace velmora {

// The exact colour of a lamp state.
inline QRgb ToRgb(LampState state) {
  const LampColor color = ColorOf(state);
  return qRgb(color.Red, color.Green, color.Blue);
}

// Between a lamp's state and its explanation in its accessible description.
inline QString ExplanationSeparator() {
  return QStringLiteral(" — ");
}

// A lamp showing one state of the program, painted in exactly its colour. Its accessible value
// says what the state means, so a screen reader need not describe a colour.
class Lamp : public QWidget {
  Q_OBJECT

 public:
  void SetState(LampState state);
  LampState State() const { return state_; }
  QColor Color() const { return QColor(ToRgb(state_)); }
  // What the state stands for ("idle", "learning ready", ...).
  QString Meaning() const;

  QSize sizeHint() const override { return designSize_; }
  QSize minimumSizeHint() const override { return designSize_ / 2; }

 protected:
  Lamp(const QString& name, QSize designSize, QWidget* parent);
  void UpdateAccessibleValue();
  virtual QString AccessibleValueText() const { return Meaning(); }
  // What the current state means to the user, in their language: the tooltip and the
  // accessible description.
  virtual QString Explanation() const = 0;

 private:
  LampState state_ = LampState::kIdle;
  QSize designSize_;
};

// The rectangular status lamp with the status text ("Learning Ready", "Find Ready", "Safe!")
// centred on it.
class StatusLamp : public Lamp {
  Q_OBJECT

 public:
  explicit StatusLamp(QWidget* parent = nullptr);

  void SetText(const QString& text);
  QString Text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QString AccessibleValueText() const override;
  QString Explanation() const override;

 private:
  QString text_;
};

// The round receive lamp with the letter "R" on it.
class ReceiveLamp : public Lamp {
  Q_OBJECT

 public:
  explicit ReceiveLamp(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  QString Explanation() const override;
};

}  // namespace velmora
