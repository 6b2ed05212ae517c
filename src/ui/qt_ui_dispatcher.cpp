/*
 * Runs tasks on the thread this object lives in, through its Qt event queue. Post returns at once,
 * while Invoke waits for the task and rethrows its exception in the caller. `mutex_` guards the
 * shutdown flag and each Invoke's outcome; after Shutdown, queued tasks are dropped and waiting
 * callers released.
 */
#include "ui/qt_ui_dispatcher.h"

#include <QMetaObject>
#include <QThread>

#include <exception>
#include <memory>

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
          // Checked again because Shutdown may have come while the task was queued.
          std::lock_guard lock(mutex_);
          if (shutDown_)
            return;
        }
        task();
      },
      Qt::QueuedConnection);
}

void QtUiDispatcher::Invoke(std::function<void()> task) {
  // Queuing and then waiting on this thread would block the very event loop that has to run the
  // task.
  if (IsGuiThread()) {
    task();
    return;
  }
  struct Outcome {
    bool done = false;
    std::exception_ptr error;
  };
  // Shared, because a caller released by Shutdown may return while the queued lambda still holds
  // the outcome.
  auto outcome = std::make_shared<Outcome>();
  {
    std::lock_guard lock(mutex_);
    if (shutDown_)
      return;
  }
  QMetaObject::invokeMethod(
      this,
      [this, outcome, task = std::move(task)] {
        std::exception_ptr error;
        {
          std::lock_guard lock(mutex_);
          if (shutDown_)
            return;
        }
        try {
          task();
        } catch (...) {
          error = std::current_exception();
        }
        {
          std::lock_guard lock(mutex_);
          outcome->done = true;
          outcome->error = std::move(error);
        }
        finished_.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return outcome->done || shutDown_; });
  const std::exception_ptr error = std::move(outcome->error);
  lock.unlock();
  if (error)
    std::rethrow_exception(error);
}

void QtUiDispatcher::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
  }
  finished_.notify_all();
}

}  // namespace velmora
