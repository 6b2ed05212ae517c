#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace velmora {

// The waiting half of a dispatcher's Invoke: hands `task` to `post` wrapped so that it reports
// having run, then waits until it has, or until the dispatcher shuts down (`shutDown`, guarded
// by `mutex`; the dispatcher notifies `finished` when it shuts down). An exception thrown by
// the task reaches the caller. `post` is called without `mutex` held.
void PostAndWait(std::mutex& mutex, std::condition_variable& finished, const bool& shutDown,
                 const std::function<void(std::function<void()>)>& post,
                 std::function<void()> task);

}  // namespace velmora
