/*
 * Hands tasks from other threads to the owner thread through one queue. Post appends and wakes the
 * owner, which takes tasks from the front in RunPending or RunUntil; Invoke also waits for its
 * task's end through PostAndWait. The queue and the shutdown flag are guarded by one mutex.
 */
#include "common/task_queue_dispatcher.h"

#include <utility>

#include "common/post_and_wait.h"

namespace velmora {

TaskQueueDispatcher::TaskQueueDispatcher() : owner_(std::this_thread::get_id()) {}

TaskQueueDispatcher::~TaskQueueDispatcher() {
  Shutdown();
}

void TaskQueueDispatcher::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (shutDown_)
      return;
    tasks_.push_back(std::move(task));
  }
  queued_.notify_one();
}

void TaskQueueDispatcher::Invoke(std::function<void()> task) {
  // The owner would wait for itself if it queued the task, so it runs it directly, ahead of
  // anything queued.
  if (IsOwnerThread()) {
    task();
    return;
  }
  PostAndWait(
      mutex_, finished_, shutDown_,
      [this](std::function<void()> wrapped) { Post(std::move(wrapped)); }, std::move(task));
}

std::size_t TaskQueueDispatcher::RunPending(std::chrono::milliseconds timeout) {
  std::size_t count = 0;
  std::unique_lock lock(mutex_);
  if (timeout.count() > 0) {
    queued_.wait_for(lock, timeout, [&] { return !tasks_.empty() || shutDown_; });
  }
  while (!tasks_.empty() && !shutDown_) {
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    // The task runs unlocked because it may call Post or Shutdown, which take the same mutex.
    // Tasks it posts run in this same call.
    lock.unlock();
    task();
    ++count;
    lock.lock();
  }
  return count;
}

bool TaskQueueDispatcher::RunUntil(const std::function<bool()>& done,
                                   std::optional<TimePoint> deadline) {
  for (;;) {
    if (done())
      return true;
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      const auto ready = [&] { return !tasks_.empty() || shutDown_; };
      if (deadline) {
        // False means the deadline passed with nothing queued; tasks already waiting still run
        // after it.
        if (!queued_.wait_until(lock, *deadline, ready)) {
          lock.unlock();
          return done();
        }
      } else {
        queued_.wait(lock, ready);
      }
      if (shutDown_)
        return done();
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void TaskQueueDispatcher::Shutdown() {
  // Declared outside the lock so that the dropped tasks, and whatever they captured, are destroyed
  // after the mutex is released.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    dropped.swap(tasks_);
  }
  finished_.notify_all();
  queued_.notify_all();
}

}  // namespace velmora
