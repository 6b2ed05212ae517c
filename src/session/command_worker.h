#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora {

// The one worker that runs what the user starts: a double-clicked command, a scan, a
// connection test, the LED flash test. Jobs run one at a time in the order submitted, so the
// user-interface thread never waits on the network or the device; each job reports its result
// itself (by posting to the user-interface thread).
class CommandWorker {
 public:
  CommandWorker();
  // Drops the jobs not yet started and waits for the one running.
  ~CommandWorker();
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  // False after Shutdown(): the job is dropped.
  bool Submit(std::function<void()> job);
  // A job is running or waiting.
  bool Busy() const;
  // Stops taking jobs and drops those not yet started; the running one finishes.
  void Shutdown();

 private:
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool running_ = false;
  bool shutDown_ = false;
  std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace velmora
