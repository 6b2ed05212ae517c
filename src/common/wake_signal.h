#pragma once

#include <condition_variable>
#include <mutex>

namespace velmora {

// Cuts a pause short from another thread. Raise() ends the pause in progress at once, or the
// next one when none is under way; each raise ends one pause. It carries no news of its own:
// whoever raises it has changed something first (a stop request, the reception button, an
// abort) that the woken thread then looks at.
class WakeSignal {
 public:
  void Raise();
  // Takes a raise that is pending: true when there was one.
  bool Take();
  // Waits up to `milliseconds` of real time for a raise and takes it; true when one came.
  bool WaitFor(int milliseconds);

 private:
  std::mutex mutex_;
  std::condition_variable raised_;
  bool pending_ = false;
};

}  // namespace velmora
