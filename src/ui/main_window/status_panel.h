#pragma once

#include <QObject>
#include <QTimer>

namespace velmora {

class RemoteSession;
class TopPanel;
class TrayIcon;

// The status area as the session's status model has it: the status lamp with its text, the
// receive lamp, the animation and the tray image. It paints whenever the model changes and
// owns the one timer that runs the model's timers when they fall due.
class StatusPanel final : public QObject {
  Q_OBJECT

 public:
  StatusPanel(RemoteSession& session, TopPanel& top, TrayIcon& tray, QObject* parent = nullptr);

  // Paints what the model says now and times its next tick.
  void Show();

 private:
  void ScheduleTick();

  RemoteSession& session_;
  TopPanel& top_;
  TrayIcon& tray_;
  QTimer tick_;
};

}  // namespace velmora
