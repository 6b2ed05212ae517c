/*
 * Keeps one pending flag under a mutex, so a raise made before the wait still ends it, and several
 * raises before one take count as one.
 */
#include "common/wake_signal.h"

#include <chrono>

namespace velmora {

void WakeSignal::Raise() {
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
  }
  raised_.notify_all();
}

bool WakeSignal::Take() {
  std::lock_guard lock(mutex_);
  const bool was = pending_;
  pending_ = false;
  return was;
}

bool WakeSignal::WaitFor(int milliseconds) {
  std::unique_lock lock(mutex_);
  if (milliseconds > 0) {
    raised_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return pending_; });
  }
  const bool was = pending_;
  pending_ = false;
  return was;
}

}  // namespace velmora
