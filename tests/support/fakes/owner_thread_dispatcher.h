#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "common/ui_dispatcher.h"

namespace velmora::testing {

// A user-interface hand-over for tests that run the receive loop on the test thread itself:
// what that thread hands over runs at once, in the order issued; what other threads post
// (a worker's end notice) waits until the test thread calls Pump(), so that it is noticed
// at a moment the test chooses, not whenever the other thread happens to run.
class OwnerThreadDispatcher final : public IUiDispatcher {
 public:
  OwnerThreadDispatcher() : owner_(std::this_thread::get_id()) {}

  void Post(std::function<void()> task) override {
    if (std::this_thread::get_id() == owner_) {
      task();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      queued_.push_back(std::move(task));
    }
    arrived_.notify_all();
  }

  void Invoke(std::function<void()> task) override {
    if (std::this_thread::get_id() == owner_) {
      task();
      return;
    }
    bool done = false;
    Post([&] {
      task();
      std::lock_guard lock(mutex_);
      done = true;
      finished_.notify_all();
    });
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done; });
  }

  // Owner thread: runs what other threads posted.
  void Pump() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (queued_.empty())
          return;
        task = std::move(queued_.front());
        queued_.pop_front();
      }
      task();
    }
  }

  // Owner thread: waits (real time, at most `limit`) until another thread posts something,
  // then runs it. False when nothing came.
  bool PumpWhenPosted(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    {
      std::unique_lock lock(mutex_);
      if (!arrived_.wait_for(lock, limit, [&] { return !queued_.empty(); }))
        return false;
    }
    Pump();
    return true;
  }

 private:
  const std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable finished_;
  std::deque<std::function<void()>> queued_;
};

}  // namespace velmora::testing
