#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/clock.h"

namespace velmora::testing {

// Virtual time for tests: Sleep advances the tick count at once and records the pause.
// Thread-safe, so a worker and the test can share one clock; start near 2^32 to test the
// counter's wrap.
class FakeClock final : public IClock {
 public:
  explicit FakeClock(std::uint32_t start = 0) : now_(start) {}

  std::uint32_t TickCount() override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  void Sleep(int milliseconds) override {
    std::function<void(int)> onSleep;
    {
      std::lock_guard lock(mutex_);
      sleeps_.push_back(milliseconds);
      if (milliseconds > 0)
        now_ += static_cast<std::uint32_t>(milliseconds);
      onSleep = onSleep_;
    }
    if (onSleep)
      onSleep(milliseconds);
    // Lets another thread that waits on virtual time see the new value.
    std::this_thread::yield();
  }

  // Moves time on without recording a pause (time spent inside a transfer, for instance).
  void Advance(std::uint32_t milliseconds) {
    std::lock_guard lock(mutex_);
    now_ += milliseconds;
  }
  void AdvanceTo(std::uint32_t tick) {
    std::lock_guard lock(mutex_);
    if (static_cast<std::int32_t>(tick - now_) > 0)
      now_ = tick;
  }
  void Set(std::uint32_t tick) {
    std::lock_guard lock(mutex_);
    now_ = tick;
  }

  // Every pause asked for, in order.
  std::vector<int> Sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
  }
  void ClearSleeps() {
    std::lock_guard lock(mutex_);
    sleeps_.clear();
  }

  // Called after each Sleep has advanced the time (outside the clock's lock), for a test
  // that acts at a moment of the code under test: press a button, stop a loop.
  void SetOnSleep(std::function<void(int)> onSleep) {
    std::lock_guard lock(mutex_);
    onSleep_ = std::move(onSleep);
  }

 private:
  mutable std::mutex mutex_;
  std::uint32_t now_;
  std::vector<int> sleeps_;
  std::function<void(int)> onSleep_;
};

}  // namespace velmora::testing
