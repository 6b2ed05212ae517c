#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

#include "session/session_front_end.h"

namespace velmora {

// The desktop program's side of a session: what the session reports, as Qt signals on the GUI
// thread for the windows to show. Calls from other threads are carried over to the GUI thread
// without making the caller wait; the signals are always emitted there.
class QtSessionFrontEnd final : public QObject, public ISessionFrontEnd {
  Q_OBJECT

 public:
  explicit QtSessionFrontEnd(QObject* parent = nullptr);

  // Read on the receive thread: lines nobody keeps are not even formed.
  void SetLoggingEnabled(bool enabled) { logging_ = enabled; }

  bool Enabled() override { return logging_.load(); }
  void Append(const std::string& line) override;
  void ShowLearned(const CommandPtr& record) override;
  void ShowLearningCheck(const CommandPtr& record, const LearningCheck& check) override;
  void ShowFindResult(const std::string& message) override;
  void StatusChanged() override;
  void ShowPopupMessage(const std::string& text) override;
  void ShowPopupProgress(int position, int max) override;
  void ShowSampleMessage(std::function<void()> dismissed) override;

 signals:
  void LogLine(const QString& line);
  // A signal was learned into `record`; the receive thread waits until this has been handled.
  void Learned(const velmora::CommandPtr& record);
  void LearningChecked(const velmora::CommandPtr& record, const velmora::LearningCheck& check);
  // The find result; call CommandListModes::AcknowledgeFindResult() once it has been dismissed.
  void FindResult(const QString& message);
  // The status model changed.
  void StatusModelChanged();
  void PopupMessage(const QString& text);
  void PopupProgress(int position, int max);
  // The sample message of the test command; call `dismissed` once it is closed. Without a
  // receiver, it counts as dismissed at once.
  void SampleMessageRequested(const std::function<void()>& dismissed);

 private:
  void OnGuiThread(std::function<void()> task);

  std::atomic<bool> logging_{false};
};

}  // namespace velmora
