#pragma once

#include "common/clock.h"

namespace velmora {

// The system's tick counter: milliseconds of CLOCK_MONOTONIC, wrapping at 2^32 like the
// counter the receive loop's through test was written for, and real pauses.
class SystemClock final : public IClock {
 public:
  std::uint32_t TickCount() override;
  void Sleep(int milliseconds) override;
  bool SleepUnlessWoken(int milliseconds, WakeSignal& wake) override;
};

}  // namespace velmora
