#pragma once

#include <functional>

namespace velmora {

// The hand-over to the user-interface thread. The receive thread never touches the user
// interface itself: it queues requests (lamps, timers, repaints) and waits only where the
// receive loop must (log lines, the list's selection and key-release handling).
class IUiDispatcher {
 public:
  virtual ~IUiDispatcher() = default;
  // Queues `task` for the user-interface thread and returns at once; tasks run in the order
  // they were posted.
  virtual void Post(std::function<void()> task) = 0;
  // Runs `task` on the user-interface thread and returns when it has run. Called on that
  // thread itself, it runs at once. An exception thrown by the task reaches the caller.
  virtual void Invoke(std::function<void()> task) = 0;
};

}  // namespace velmora
