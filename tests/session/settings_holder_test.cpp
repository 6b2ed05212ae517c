/*
 * Checks that SettingsHolder publishes changes whole: Update edits the settings through a
 * callback, Snapshot returns values that later updates leave alone, and a subscriber is called
 * with the new ones. The first test runs four writers against one reader, the second needs no
 * threads.
 */
#include "session/settings_holder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace velmora {
namespace {

TEST(SettingsHolderTest, ReadersNeverSeeHalfAChangeAndNoWriteIsLost) {
  Settings initial;
  // The two values must start equal, or the reader could count a tear before the first write.
  initial.App.ResvThrough = initial.App.MatchLength;
  SettingsHolder holder(initial);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  // Every writer keeps the two values equal; a reader must always find them so.
  std::thread reader([&] {
    while (!stop) {
      const auto s = holder.Snapshot();
      if (s->App.MatchLength != s->App.ResvThrough)
        ++torn;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        holder.Update([](Settings& s) {
          ++s.App.MatchLength;
          s.App.ResvThrough = s.App.MatchLength;
        });
      }
    });
  }
  for (auto& writer : writers)
    writer.join();
  // Stopping only after the writers have joined keeps the reader checking during their updates.
  stop = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  // From 700, four writers adding 500 each must reach 2700; a lost update would leave less.
  EXPECT_EQ(holder.Snapshot()->App.MatchLength, 700 + 4 * 500);
}

TEST(SettingsHolderTest, ASnapshotStaysAsItWasAndListenersHearTheNewValues) {
  SettingsHolder holder;
  std::string heard;
  holder.Subscribe([&](const Settings& now) { heard = now.App.ControlAddress; });
  const auto before = holder.Snapshot();
  holder.Update([](Settings& s) { s.App.ControlAddress = "http://127.0.0.1:1/x/"; });
  EXPECT_EQ(before->App.ControlAddress, "http://127.0.0.1:8969/nobody/");
  EXPECT_EQ(holder.Snapshot()->App.ControlAddress, "http://127.0.0.1:1/x/");
  EXPECT_EQ(heard, "http://127.0.0.1:1/x/");
}

}  // namespace
}  // namespace velmora
