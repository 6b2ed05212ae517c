#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "common/ui_dispatcher.h"

namespace velmora {

// A user-interface thread without a window system: the thread that constructs the queue owns
// it and runs the tasks that other threads hand over, whenever it calls RunPending() or
// RunUntil(). The command-line program's main thread is such a thread. While it waits for
// tasks it sleeps: only a task (or a deadline) wakes it.
class TaskQueueDispatcher final : public IUiDispatcher {
 public:
  TaskQueueDispatcher();
  ~TaskQueueDispatcher() override;
  TaskQueueDispatcher(const TaskQueueDispatcher&) = delete;
  TaskQueueDispatcher& operator=(const TaskQueueDispatcher&) = delete;

  // After Shutdown() posted tasks are dropped.
  void Post(std::function<void()> task) override;
  // After Shutdown() the task is dropped and Invoke returns at once, so that a worker
  // never waits for a thread that has stopped running tasks.
  void Invoke(std::function<void()> task) override;

  // Owner thread only. Runs every queued task, waiting up to `timeout` for the first one;
  // gives the number run. An exception from a posted task ends the call and reaches the
  // owner; the tasks behind it stay queued.
  std::size_t RunPending(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
  // Owner thread only. Runs tasks until `done()` is true, or until `deadline` when one is
  // given; gives whether `done()` became true. `done` is checked at the start and after every
  // task, never on a timer: whatever changes its answer must post a task (an empty one will
  // do) so that the owner looks again.
  using TimePoint = std::chrono::steady_clock::time_point;
  bool RunUntil(const std::function<bool()>& done, std::optional<TimePoint> deadline = {});
  // Stops taking tasks: what is queued is dropped, and waiting Invoke calls return.
  void Shutdown();

  bool IsOwnerThread() const { return std::this_thread::get_id() == owner_; }

 private:
  const std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable queued_;
  // Signalled when an invoked task has run and when the queue shuts down.
  std::condition_variable finished_;
  std::deque<std::function<void()>> tasks_;
  bool shutDown_ = false;
};

}  // namespace velmora
