#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace velmora {

// SIGINT and SIGTERM for a program that runs until one of them comes. The handlers only write
// to a pipe; a thread of the watcher's own sleeps reading it and calls `onSignal` for each
// signal, so nothing has to poll a flag. The handlers stay when the watcher goes: a signal
// that comes after it is ignored, since by then the program is stopping in order (saving its
// settings) and must not be cut off half-way. One watcher at a time.
class StopSignalWatcher {
 public:
  explicit StopSignalWatcher(std::function<void()> onSignal);
  ~StopSignalWatcher();
  StopSignalWatcher(const StopSignalWatcher&) = delete;
  StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

  // A signal has come since the watcher was made.
  bool Received() const { return received_.load(); }

 private:
  void Watch();

  std::function<void()> onSignal_;
  std::atomic<bool> received_{false};
  std::thread thread_;
};

}  // namespace velmora
