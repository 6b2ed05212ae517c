#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

class AnimationBox;
class MarqueeBar;

// Shown while shut-down waits for a receive to end: the "CLOSING" clip, a marquee bar, the
// text "Closing now, Please wait." and "Force Close", which asks the caller to end the process
// at once.
class ClosingWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ClosingWindow(QWidget* parent = nullptr);
  ~ClosingWindow() override;

  // Shows the window centred on `owner` (the main window).
  void ShowCentredOn(const QWidget* owner);

  AnimationBox* Animate1() const { return animate1_; }
  velmora::MarqueeBar* Marquee() const { return marquee_; }
  QPushButton* ForceCloseButton() const { return forceClose_; }

 signals:
  void ForceCloseRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  AnimationBox* animate1_;
  velmora::MarqueeBar* marquee_;
  QLabel* message_;
  QPushButton* forceClose_;
};

}  // namespace velmora
