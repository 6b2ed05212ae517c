/*
 * Turns a session's reports into Qt signals for the windows. Log lines, popup reports and the
 * sample message pass through one helper that moves them to this object's thread; the learning,
 * find and status reports emit straight from the call. Text is converted to QString before it is
 * handed over.
 */
#include "ui/main_window/desktop_front_end.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QThread>

#include "ui/common/core_message.h"
#include "ui/common/ui_text.h"

namespace velmora {

DesktopFrontEnd::DesktopFrontEnd(QObject* parent) : QObject(parent) {}

void DesktopFrontEnd::OnGuiThread(std::function<void()> task) {
  if (QThread::currentThread() == thread()) {
    task();
    return;
  }
  // Queued with this object as context, so tasks still waiting when it is destroyed are dropped.
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void DesktopFrontEnd::Append(const std::string& line) {
  // The capture owns the converted line, because the caller's string may be gone when a queued
  // task runs.
  OnGuiThread([this, line = FromCp932(line)] { emit LogLine(line); });
}

void DesktopFrontEnd::ShowLearned(const CommandPtr& record) {
  emit Learned(record);
}

void DesktopFrontEnd::ShowLearningCheck(const CommandPtr& record, const LearningCheck& check) {
  emit LearningChecked(record, check);
}

void DesktopFrontEnd::ShowFindResult(const std::string& message) {
  emit FindResult(CoreMessage(message));
}

void DesktopFrontEnd::StatusChanged() {
  emit StatusModelChanged();
}

void DesktopFrontEnd::ShowPopupMessage(const std::string& text) {
  OnGuiThread([this, text = CoreMessage(text)] { emit PopupMessage(text); });
}

void DesktopFrontEnd::ShowPopupProgress(int position, int max) {
  OnGuiThread([this, position, max] { emit PopupProgress(position, max); });
}

void DesktopFrontEnd::ShowSampleMessage(std::function<void()> dismissed) {
  OnGuiThread([this, dismissed = std::move(dismissed)] {
    if (isSignalConnected(QMetaMethod::fromSignal(&DesktopFrontEnd::SampleMessageRequested)))
      emit SampleMessageRequested(dismissed);
    else
      dismissed();
  });
}

}  // namespace velmora
