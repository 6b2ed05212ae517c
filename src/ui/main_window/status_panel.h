#pragma once

#include <QObject>
#include <QTimer>

namespace velmora {

struct StatusView;

class CoreSession;
class TopPanel;
class TrayIcon;

// The status area as the session's status model has it: the status lamp with its text, the
// receive lamp, the animation and the tray image. It paints whenever the model changes and
// owns the one timer that runs the model's timers when they fall due.
class StatusPanel final : public QObject {
  Q_OBJECT

 public:
  StatusPanel(CoreSession& session, TopPanel& top, TrayIcon& tray, QObject* parent = nullptr);

  // Paints what the model says now and times its next tick.
  void Show();
  // The status lamp's text: the model's own ("Learning Ready", "Find Ready", "Safe!") first,
  // then a signal that matched nothing, then reception waiting; empty while it is off.
  static QString ShownStatusText(const StatusView& view);

 private:
  void ScheduleTick();

  CoreSession& session_;
  TopPanel& top_;
  TrayIcon& tray_;
  QTimer tick_;
};

}  // namespace velmora
