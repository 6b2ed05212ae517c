/*
 * Turns the session's calls into Qt signals that windows can connect to. Log lines, popup updates
 * and the sample message pass through OnGuiThread and may come from another thread; the remaining
 * calls emit directly on the caller's thread. Core texts become Qt strings before a signal carries
 * them.
 */
#include "ui/main_window/qt_session_front_end.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QThread>

#include "ui/text/core_message.h"
#include "ui/text/ui_text.h"

namespace velmora {

QtSessionFrontEnd::QtSessionFrontEnd(QObject* parent) : QObject(parent) {}

// Runs the task in place on this object's own thread, otherwise queues it and returns before it
// has run.
void QtSessionFrontEnd::OnGuiThread(std::function<void()> task) {
  if (QThread::currentThread() == thread()) {
    task();
    return;
  }
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void QtSessionFrontEnd::Append(const std::string& line) {
  // Converted while capturing, so a queued task owns its text and not a reference to the caller's.
  OnGuiThread([this, line = FromCp932(line)] { emit LogLine(line); });
}

void QtSessionFrontEnd::ShowLearned(const CommandPtr& record) {
  emit Learned(record);
}

void QtSessionFrontEnd::ShowLearningCheck(const CommandPtr& record, const LearningCheck& check) {
  emit LearningChecked(record, check);
}

void QtSessionFrontEnd::ShowFindResult(const std::string& message) {
  emit FindResult(CoreMessage(message));
}

void QtSessionFrontEnd::StatusChanged() {
  emit StatusModelChanged();
}

void QtSessionFrontEnd::ShowPopupMessage(const std::string& text) {
  OnGuiThread([this, text = CoreMessage(text)] { emit PopupMessage(text); });
}

void QtSessionFrontEnd::ShowPopupProgress(int position, int max) {
  OnGuiThread([this, position, max] { emit PopupProgress(position, max); });
}

void QtSessionFrontEnd::ShowSampleMessage(std::function<void()> dismissed) {
  OnGuiThread([this, dismissed = std::move(dismissed)] {
    // With no listener nobody could dismiss the message, so the callback runs at once and its
    // waiter is not left hanging.
    if (isSignalConnected(QMetaMethod::fromSignal(&QtSessionFrontEnd::SampleMessageRequested)))
      emit SampleMessageRequested(dismissed);
    else
      dismissed();
  });
}

}  // namespace velmora
