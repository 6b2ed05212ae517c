#pragma once

#include <cstdint>

#include "common/wake_signal.h"

namespace velmora {

// The millisecond tick counter and pauses, behind an interface so tests can run in virtual
// time. TickCount wraps at 2^32 like the system counter it stands for.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual std::uint32_t TickCount() = 0;
  virtual void Sleep(int milliseconds) = 0;

  // A pause that `wake` ends early; true when it did. This form suits virtual time, where a
  // pause passes at once: a raise before the pause skips it, and a raise during it (from a
  // hook that runs in the pause) counts as having cut it short. Real clocks wait on `wake`.
  virtual bool SleepUnlessWoken(int milliseconds, WakeSignal& wake) {
    if (wake.Take())
      return true;
    Sleep(milliseconds);
    return wake.Take();
  }
};

}  // namespace velmora
