#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/ui_dispatcher.h"

namespace velmora {

// A thread error; its message is code page 932 text.
class EThreadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A worker that runs OnExecute, one at a time, and meets the user-interface thread through a
// dispatcher:
// - Start() runs OnExecute on a new worker; it fails with EThreadError
//   ("スレッドを２重に起動できません") while the component is still running, and does nothing
//   without an OnExecute.
// - Running() is true from Start() until the end of the worker has been noticed on the
//   user-interface thread; there the mark is cleared and then OnTerminate runs.
// - RequestStop() sets the worker's stop flag (nothing without a worker); it interrupts
//   nothing: OnExecute looks at StopRequested(), which is also true when nothing runs.
// - Synchronize(code, value), called on the worker, runs OnSynchronize on the user-interface
//   thread and waits for it; its result starts at 0.
//
// The owner lets the worker end (a stop request, then processing hand-overs until Running()
// is false) before destroying the component; the destructor still requests a stop and joins,
// as a last resort.
class TKThdComp {
 public:
  using ExecuteHandler = std::function<void(TKThdComp& sender)>;
  using TerminateHandler = std::function<void(TKThdComp& sender)>;
  using SynchronizeHandler =
      std::function<void(TKThdComp& sender, int code, const std::string& value, int& result)>;

  explicit TKThdComp(IUiDispatcher& ui);
  ~TKThdComp();
  TKThdComp(const TKThdComp&) = delete;
  TKThdComp& operator=(const TKThdComp&) = delete;

  // Set these before Start(); the worker takes a copy of OnExecute when it starts.
  ExecuteHandler OnExecute;
  TerminateHandler OnTerminate;
  SynchronizeHandler OnSynchronize;

  void Start();
  void RequestStop();
  bool StopRequested() const;
  bool Running() const { return running_.load(); }
  int Synchronize(int code, const std::string& value);

 private:
  // Outlives the component while the notice of a worker's end is still queued.
  struct Link {
    std::atomic<TKThdComp*> owner;
  };

  void NoticeEnd();
  // Joins an ended worker, or lets it go when this is the worker itself.
  static void Reap(std::thread worker);
  std::thread TakeWorker();

  IUiDispatcher& ui_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  // Guards worker_: a worker may end and be noticed before Start() has stored it.
  std::mutex workerMutex_;
  std::thread worker_;
  std::shared_ptr<Link> link_;
};

}  // namespace velmora
