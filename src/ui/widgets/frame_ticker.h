#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace velmora {

class WindowExposure;

// Calls `tick` every `intervalMs` while it is running and its widget can be seen, so that an
// animation left running in a hidden, minimised or covered window, or one on another
// workspace, wakes nobody up.
class FrameTicker : public QObject {
  Q_OBJECT

 public:
  FrameTicker(QWidget* widget, int intervalMs, std::function<void()> tick);

  void SetRunning(bool running);
  bool IsRunning() const { return running_; }
  // Whether it is calling `tick` now: running and on screen.
  bool IsTicking() const { return timer_.isActive(); }

 private:
  void Update();

  WindowExposure* exposure_;
  QTimer timer_;
  bool running_ = false;
};

}  // namespace velmora
