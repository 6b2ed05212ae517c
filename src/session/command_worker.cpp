/*
 * One thread takes closures from a queue guarded by a mutex and runs each with the mutex released,
 * so Submit() and Busy() never wait for a job to end.
 */
#include "session/command_worker.h"

namespace velmora {

CommandWorker::CommandWorker() : thread_([this] { Run(); }) {}

CommandWorker::~CommandWorker() {
  Shutdown();
  thread_.join();
}

bool CommandWorker::Submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (shutDown_)
      return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

bool CommandWorker::Busy() const {
  std::lock_guard lock(mutex_);
  return running_ || !jobs_.empty();
}

void CommandWorker::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    jobs_.clear();
  }
  wake_.notify_one();
}

void CommandWorker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return shutDown_ || !jobs_.empty(); });
    // Shutdown() also ends the wait, and it has emptied the queue: no job here means stop.
    if (jobs_.empty())
      return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set before the lock is released: the job has left the queue, and Busy() would otherwise say
    // no while it runs.
    running_ = true;
    lock.unlock();
    // A job reports its own errors; one that escapes must not end the worker.
    try {
      job();
    } catch (...) {
    }
    lock.lock();
    running_ = false;
  }
}

}  // namespace velmora
