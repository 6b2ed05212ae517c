#include "ui/widgets/frame_ticker.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace velmora {

FrameTicker::FrameTicker(QWidget* widget, int intervalMs, std::function<void()> tick)
    : QObject(widget), widget_(widget) {
  timer_.setInterval(intervalMs);
  timer_.setTimerType(Qt::CoarseTimer);
  connect(&timer_, &QTimer::timeout, this, std::move(tick));
  widget_->installEventFilter(this);
}

void FrameTicker::SetRunning(bool running) {
  running_ = running;
  Update();
}

void FrameTicker::Update() {
  if (running_ && widget_->isVisible() && !widget_->window()->isMinimized()) {
    if (!timer_.isActive()) {
      timer_.start();
    }
  } else {
    timer_.stop();
  }
}

bool FrameTicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    Update();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace velmora
