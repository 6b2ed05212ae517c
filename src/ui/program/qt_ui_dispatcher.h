#pragma once

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "common/ui_dispatcher.h"

namespace velmora {

// The hand-over to the GUI thread. Post queues a task on the GUI thread's event loop (all
// tasks through one context object, so they keep their order); Invoke waits for the task to
// have run there, or runs it at once when called on the GUI thread. After Shutdown() nothing
// more runs and a waiting Invoke returns at once, so that no worker ever waits on a GUI
// thread that has stopped taking work.
class QtUiDispatcher final : public QObject, public IUiDispatcher {
  Q_OBJECT

 public:
  explicit QtUiDispatcher(QObject* parent = nullptr);
  ~QtUiDispatcher() override;

  void Post(std::function<void()> task) override;
  void Invoke(std::function<void()> task) override;
  void Shutdown();

 private:
  bool IsGuiThread() const;

  std::mutex mutex_;
  std::condition_variable finished_;
  bool shutDown_ = false;
};

}  // namespace velmora
