#include "common/post_and_wait.h"

#include <exception>
#include <memory>
#include <utility>

namespace velmora {

void PostAndWait(std::mutex& mutex, std::condition_variable& finished, const bool& shutDown,
                 const std::function<void(std::function<void()>)>& post,
                 std::function<void()> task) {
  struct Outcome {
    bool done = false;
    std::exception_ptr error;
  };
  auto outcome = std::make_shared<Outcome>();
  post([&mutex, &finished, outcome, task = std::move(task)] {
    std::exception_ptr error;
    try {
      task();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex);
      outcome->done = true;
      outcome->error = std::move(error);
    }
    finished.notify_all();
  });
  std::unique_lock lock(mutex);
  finished.wait(lock, [&] { return outcome->done || shutDown; });
  // Taken out here, so that only this thread still refers to the exception when the
  // dispatcher lets go of the task.
  const std::exception_ptr error = std::move(outcome->error);
  lock.unlock();
  if (error)
    std::rethrow_exception(error);
}

}  // namespace velmora
