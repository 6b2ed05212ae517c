#include "ui/main_window/desktop_front_end.h"

#include <QMetaObject>
#include <QThread>

#include "ui/common/ui_text.h"
#include "ui/windows/log_window.h"
#include "ui/windows/popup_window.h"

namespace velmora {

DesktopFrontEnd::DesktopFrontEnd(LogWindow& logWin, PopupWindow& popup, QObject* parent)
    : QObject(parent), logWin_(&logWin), popup_(&popup) {
  logging_ = logWin.LoggingEnabled();
  connect(&logWin, &LogWindow::LoggingEnabledChanged, this,
          [this](bool enabled) { logging_ = enabled; });
}

void DesktopFrontEnd::OnGuiThread(std::function<void()> task) {
  if (QThread::currentThread() == thread()) {
    task();
    return;
  }
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void DesktopFrontEnd::Append(const std::string& line) {
  if (logWin_)
    logWin_->AppendLogLine(FromCp932(line));
}

void DesktopFrontEnd::ShowLearned(const CommandPtr& record) {
  if (OnLearned)
    OnLearned(record);
}

void DesktopFrontEnd::ShowLearningCheck(const CommandPtr& record, const LearningCheck& check) {
  if (OnLearningCheck)
    OnLearningCheck(record, check);
}

void DesktopFrontEnd::ShowFindResult(const std::string& message) {
  if (OnFindResult)
    OnFindResult(message);
}

void DesktopFrontEnd::StatusChanged() {
  if (OnStatusChanged)
    OnStatusChanged();
}

void DesktopFrontEnd::ShowPopupMessage(const std::string& text) {
  OnGuiThread([this, text = FromCp932(text)] {
    if (popup_)
      popup_->ShowPopupMessage(text);
  });
}

void DesktopFrontEnd::ShowPopupProgress(int position, int max) {
  OnGuiThread([this, position, max] {
    if (popup_)
      popup_->ShowPopupProgress(position, max);
  });
}

void DesktopFrontEnd::ShowSampleMessage(std::function<void()> dismissed) {
  OnGuiThread([this, dismissed = std::move(dismissed)] {
    if (OnSampleMessage)
      OnSampleMessage(dismissed);
    else
      dismissed();
  });
}

}  // namespace velmora
