#include "platform/locale/system_clock.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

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

// A pause worked out from a time-out can come out at zero or below: it is no pause, not one
// read as a huge unsigned count.
TEST(SystemClockTest, NonPositivePausesReturnAtOnce) {
  SystemClock clock;
  const std::uint32_t before = clock.TickCount();
  for (const int pause : {0, -5, -1000, INT_MIN})
    clock.Sleep(pause);
  EXPECT_LT(clock.TickCount() - before, 1000U);
}

std::atomic<int> signalsTaken{0};
void TakeSignal(int) {
  signalsTaken.fetch_add(1);
}

// The device protocol's pauses hold even while signals arrive (a handler installed without
// SA_RESTART makes nanosleep return early).
TEST(SystemClockTest, SignalsDoNotShortenASleep) {
  struct sigaction action {};
  action.sa_handler = TakeSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  signalsTaken = 0;
  const pthread_t sleeper = pthread_self();
  std::atomic<bool> done{false};
  std::thread interrupter([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!done)
        pthread_kill(sleeper, SIGUSR1);
    }
  });

  SystemClock clock;
  const std::uint32_t before = clock.TickCount();
  clock.Sleep(100);
  const std::uint32_t elapsed = clock.TickCount() - before;
  done = true;
  interrupter.join();
  sigaction(SIGUSR1, &previous, nullptr);

  ASSERT_GT(signalsTaken.load(), 0) << "no signal arrived during the sleep";
  EXPECT_GE(elapsed, 100U);
}

}  // namespace
}  // namespace velmora
