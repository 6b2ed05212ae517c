#include "platform/locale/system_clock.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(SystemClockTest, SleepLetsAtLeastThatManyTicksPass) {
  SystemClock clock;
  const std::uint32_t before = clock.TickCount();
  clock.Sleep(50);
  // Unsigned 32-bit difference, as the receive loop takes it: correct across the wrap.
  const std::uint32_t elapsed = clock.TickCount() - before;
  EXPECT_GE(elapsed, 50U);
  EXPECT_LT(elapsed, 60000U);
}

TEST(SystemClockTest, NonPositivePausesReturn) {
  SystemClock clock;
  clock.Sleep(0);
  clock.Sleep(-5);
}

}  // namespace
}  // namespace velmora
