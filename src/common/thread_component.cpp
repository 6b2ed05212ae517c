#include "common/thread_component.h"

#include <utility>

#include "common/core_texts.h"

namespace velmora {

TKThdComp::TKThdComp(IUiDispatcher& ui) : ui_(ui), link_(std::make_shared<Link>()) {
  link_->owner = this;
}

TKThdComp::~TKThdComp() {
  stop_ = true;
  Reap(TakeWorker());
  // A notice still queued must find nobody to tell.
  link_->owner = nullptr;
}

void TKThdComp::Start() {
  if (running_.load())
    throw EThreadError(std::string(kTextThreadAlreadyRunning));
  if (!OnExecute)
    return;
  std::thread previous;
  {
    std::lock_guard lock(workerMutex_);
    previous = std::move(worker_);
    stop_ = false;
    running_ = true;
    worker_ = std::thread([this, handler = OnExecute, link = std::weak_ptr<Link>(link_)] {
      try {
        handler(*this);
      } catch (...) {
        // The worker ends like any other; reporting what went wrong is the handler's task.
      }
      ui_.Post([link] {
        const auto alive = link.lock();
        if (TKThdComp* owner = alive ? alive->owner.load() : nullptr)
          owner->NoticeEnd();
      });
    });
  }
  Reap(std::move(previous));
}

void TKThdComp::RequestStop() {
  if (running_.load())
    stop_ = true;
}

bool TKThdComp::StopRequested() const {
  return !running_.load() || stop_.load();
}

int TKThdComp::Synchronize(int code, const std::string& value) {
  int result = 0;
  if (OnSynchronize)
    ui_.Invoke([&] { OnSynchronize(*this, code, value, result); });
  return result;
}

void TKThdComp::NoticeEnd() {
  std::thread ended;
  {
    std::lock_guard lock(workerMutex_);
    // A dispatcher that runs tasks at once delivers the notice on the worker itself, which
    // cannot join itself: the next Start() or the destructor joins it.
    if (worker_.get_id() != std::this_thread::get_id())
      ended = std::move(worker_);
  }
  Reap(std::move(ended));
  running_ = false;
  if (OnTerminate)
    OnTerminate(*this);
}

std::thread TKThdComp::TakeWorker() {
  std::lock_guard lock(workerMutex_);
  return std::move(worker_);
}

void TKThdComp::Reap(std::thread worker) {
  if (!worker.joinable())
    return;
  // Only when the worker starts its successor from its own end notice.
  if (worker.get_id() == std::this_thread::get_id()) {
    worker.detach();
  } else {
    worker.join();
  }
}

}  // namespace velmora
