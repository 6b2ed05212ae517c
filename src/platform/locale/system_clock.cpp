#include "platform/locale/system_clock.h"

#include <time.h>

#include <cerrno>

namespace velmora {

std::uint32_t SystemClock::TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000U +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000U;
  // The truncation is the point: differences are taken as unsigned 32-bit values.
  return static_cast<std::uint32_t>(milliseconds);
}

void SystemClock::Sleep(int milliseconds) {
  if (milliseconds <= 0)
    return;
  timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal handler must not shorten a pause of the device protocol.
  while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {
  }
}

bool SystemClock::SleepUnlessWoken(int milliseconds, WakeSignal& wake) {
  return wake.WaitFor(milliseconds);
}

}  // namespace velmora
