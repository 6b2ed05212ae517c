// SIGINT and SIGTERM through the watcher: the callback on the watcher's thread, and no harm
// from a signal that comes after it has gone.
#include "platform/process/stop_signal_watcher.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::atomic<int>& count, int wanted) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (count.load() < wanted && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  return count.load() >= wanted;
}

TEST(StopSignalWatcherTest, EachSignalReachesTheCallbackAndALateOneIsIgnored) {
  std::atomic<int> calls{0};
  std::thread::id caller;
  {
    StopSignalWatcher watcher([&] {
      caller = std::this_thread::get_id();
      ++calls;
    });
    EXPECT_FALSE(watcher.Received());
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(WaitFor(calls, 1));
    EXPECT_TRUE(watcher.Received());
    EXPECT_NE(caller, std::this_thread::get_id());
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_TRUE(WaitFor(calls, 2));
  }
  // The program is saving by now: the signal must not end it.
  ASSERT_EQ(raise(SIGTERM), 0);
  // A later watcher starts afresh.
  StopSignalWatcher next([] {});
  EXPECT_FALSE(next.Received());
}

}  // namespace
}  // namespace velmora
