#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace velmora {

class ClosingWindow;
class CoreSession;

// The main window's orderly close, without a nested event loop: the close is refused while
// reception or the worker still runs (the closing window shows while a receive is cut short),
// a 10 ms timer polls them, and once both have ended the settings are saved and the close is
// accepted. A save that fails is told before the program ends.
class ShutdownSequence final : public QObject {
  Q_OBJECT

 public:
  // `collect` gathers what the windows hold into the settings, just before they are saved.
  ShutdownSequence(CoreSession& session, QWidget& window, std::function<void()> collect);

  // The close may go ahead: everything has been saved.
  bool Accepted() const { return accepted_; }
  // A close was asked for: reception and the worker stop; the window closes once they have.
  // Asking again meanwhile changes nothing.
  void Begin();

 private:
  void Poll();
  void Finish();
  void EndProgram();

  CoreSession& session_;
  QWidget& window_;
  std::function<void()> collect_;
  QTimer poll_;
  ClosingWindow* closingDlg_ = nullptr;
  bool shuttingDown_ = false;
  bool accepted_ = false;
};

}  // namespace velmora
