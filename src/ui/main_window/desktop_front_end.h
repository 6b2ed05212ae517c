#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

#include "session/session_front_end.h"

namespace velmora {

class LogWindow;
class PopupWindow;

// The desktop program's side of a session: log lines into the log window, popups into the
// popup window, and what concerns the main window handed to it through the hooks. Calls
// from other threads are carried out on the GUI thread without making the caller wait.
class DesktopFrontEnd final : public QObject, public ISessionFrontEnd {
  Q_OBJECT

 public:
  DesktopFrontEnd(LogWindow& logWin, PopupWindow& popup, QObject* parent = nullptr);

  std::function<void(const CommandPtr& record)> OnLearned;
  std::function<void(const std::string& message)> OnFindResult;
  std::function<void(const CommandPtr& record, const LearningCheck& check)> OnLearningCheck;
  std::function<void()> OnStatusChanged;
  // The sample message is shown by the main window; `dismissed` once it is closed.
  std::function<void(std::function<void()> dismissed)> OnSampleMessage;

  bool Enabled() override { return logging_.load(); }
  void Append(const std::string& line) override;
  void ShowLearned(const CommandPtr& record) override;
  void ShowLearningCheck(const CommandPtr& record, const LearningCheck& check) override;
  void ShowFindResult(const std::string& message) override;
  void StatusChanged() override;
  void ShowPopupMessage(const std::string& text) override;
  void ShowPopupProgress(int position, int max) override;
  void ShowSampleMessage(std::function<void()> dismissed) override;

 private:
  void OnGuiThread(std::function<void()> task);

  QPointer<LogWindow> logWin_;
  QPointer<PopupWindow> popup_;
  // Read on the receive thread: lines nobody keeps are not even formed.
  std::atomic<bool> logging_{false};
};

}  // namespace velmora
