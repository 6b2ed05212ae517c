#pragma once

#include <QObject>

class QWidget;

namespace velmora {

class CoreSession;
class TopPanel;

// "コマンドスキャン": the reset question when the reset box is ticked, then the scan on the
// session's worker with a progress dialog over `window`; the button stays disabled until the
// scan has ended, and what went wrong is told once it has.
class ScanControl final : public QObject {
  Q_OBJECT

 public:
  ScanControl(CoreSession& session, TopPanel& top, QWidget& window);

  // Scans the recorder, as the button does once its question has been answered.
  void Start(bool reset);

 private:
  void ScanClicked();

  CoreSession& session_;
  TopPanel& top_;
  QWidget& window_;
};

}  // namespace velmora
