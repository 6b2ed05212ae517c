#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "session/status_model.h"

namespace velmora {

// The lamps show the status model's colours; each stands for one state of the program.
constexpr QRgb ToRgb(LampColor lamp) {
  return qRgb(lamp.Red, lamp.Green, lamp.Blue);
}

// A lamp painted in exactly its colour. Its accessible value says what the colour means, so a
// screen reader need not describe a colour.
class Lamp : public QWidget {
  Q_OBJECT

 public:
  void SetColor(const QColor& color);
  QColor Color() const { return color_; }
  // What the current colour stands for ("idle", "learning ready", ...).
  QString Meaning() const;

  QSize sizeHint() const override { return designSize_; }
  QSize minimumSizeHint() const override { return designSize_ / 2; }

  struct ColorMeaning {
    LampColor Color;
    const char* Meaning;
  };

 protected:
  Lamp(const QString& name, QSize designSize, const ColorMeaning* meanings, int meaningCount,
       QWidget* parent);
  void UpdateAccessibleValue();
  virtual QString AccessibleValueText() const { return Meaning(); }

 private:
  QColor color_{ToRgb(kLampWhite)};
  QSize designSize_;
  const ColorMeaning* meanings_;
  int meaningCount_;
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
};

}  // namespace velmora
