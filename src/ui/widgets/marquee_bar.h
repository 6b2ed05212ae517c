#pragma once

#include <QColor>
#include <QProgressBar>

#include "ui/widgets/frame_ticker.h"

namespace velmora {

// A progress bar without an end: a block of the bar colour runs across it again and again
// while the bar is started and can be seen.
class MarqueeBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit MarqueeBar(const QColor& barColor, QWidget* parent = nullptr);

  void Start();
  void Stop();
  bool IsRunning() const { return ticker_->IsRunning(); }
  bool IsTicking() const { return ticker_->IsTicking(); }
  // The left edge of the running block, in steps of the bar's width / kStepsAcross.
  int Step() const { return step_; }

  static constexpr int kStepsAcross = 40;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor barColor_;
  FrameTicker* ticker_;
  int step_ = 0;
};

}  // namespace velmora
