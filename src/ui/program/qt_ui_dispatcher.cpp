#include "ui/program/qt_ui_dispatcher.h"

#include <QMetaObject>
#include <QThread>

#include <utility>

#include "common/post_and_wait.h"

namespace velmora {

QtUiDispatcher::QtUiDispatcher(QObject* parent) : QObject(parent) {}

QtUiDispatcher::~QtUiDispatcher() {
  Shutdown();
}

bool QtUiDispatcher::IsGuiThread() const {
  return QThread::currentThread() == thread();
}

void QtUiDispatcher::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (shutDown_)
      return;
  }
  QMetaObject::invokeMethod(
      this,
      [this, task = std::move(task)] {
        {
          std::lock_guard lock(mutex_);
          if (shutDown_)
            return;
        }
        task();
      },
      Qt::QueuedConnection);
}

void QtUiDispatcher::Invoke(std::function<void()> task) {
  if (IsGuiThread()) {
    task();
    return;
  }
  PostAndWait(
      mutex_, finished_, shutDown_,
      [this](std::function<void()> wrapped) { Post(std::move(wrapped)); }, std::move(task));
}

void QtUiDispatcher::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
  }
  finished_.notify_all();
}

}  // namespace velmora
