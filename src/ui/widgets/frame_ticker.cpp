#include "ui/widgets/frame_ticker.h"

#include <QWidget>

#include <utility>

#include "ui/widgets/window_exposure.h"

namespace velmora {

FrameTicker::FrameTicker(QWidget* widget, int intervalMs, std::function<void()> tick)
    : QObject(widget), exposure_(new WindowExposure(widget)) {
  timer_.setInterval(intervalMs);
  // Precise: a coarse timer may fire early and late by turns, and every firing is a wake-up.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, std::move(tick));
  connect(exposure_, &WindowExposure::Changed, this, &FrameTicker::Update);
}

void FrameTicker::SetRunning(bool running) {
  running_ = running;
  Update();
}

void FrameTicker::Update() {
  if (running_ && exposure_->CanBeSeen()) {
    if (!timer_.isActive())
      timer_.start();
  } else {
    timer_.stop();
  }
}

}  // namespace velmora
