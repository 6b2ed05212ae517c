#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace velmora {

// The colours the lamps show; each stands for one state of the program.
inline constexpr QRgb kLampIdle = qRgb(255, 255, 255);
inline constexpr QRgb kStatusLearningReady = qRgb(0, 255, 0);
inline constexpr QRgb kStatusFindReady = qRgb(0, 255, 255);
inline constexpr QRgb kStatusLearned = qRgb(255, 128, 255);
inline constexpr QRgb kReceivePassingOver = qRgb(0, 0, 255);
inline constexpr QRgb kReceiveReceived = qRgb(255, 0, 0);
inline constexpr QRgb kReceiveMatched = qRgb(255, 128, 64);
inline constexpr QRgb kReceiveLearned = qRgb(128, 255, 64);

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
    QRgb Color;
    const char* Meaning;
  };

 protected:
  Lamp(const QString& name, QSize designSize, const ColorMeaning* meanings, int meaningCount,
       QWidget* parent);
  void UpdateAccessibleValue();
  virtual QString AccessibleValueText() const { return Meaning(); }

 private:
  QColor color_{kLampIdle};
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
