/*
 * Watches a CommandWorker from the test thread, with promises rather than sleeps telling how far
 * the jobs have come.
 */
#include "session/command_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <vector>

namespace velmora {
namespace {

TEST(CommandWorkerTest, RunsJobsInOrderOneAtATimeAndSurvivesAThrowingJob) {
  std::vector<int> order;
  std::promise<void> done;
  {
    CommandWorker worker;
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    for (int i = 0; i < 20; ++i) {
      worker.Submit([&, i] {
        // The increment gives the number of jobs inside at that moment, so two overlapping jobs
        // would make it 2. Job 5 throws only after the decrement, which keeps the count true for
        // the jobs after it.
        most = std::max(most.load(), ++inside);
        order.push_back(i);
        --inside;
        if (i == 5)
          throw std::runtime_error("a failing job");
      });
    }
    worker.Submit([&] { done.set_value(); });
    done.get_future().wait();
    EXPECT_EQ(most, 1);
  }
  ASSERT_EQ(order.size(), 20U);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(CommandWorkerTest, ShutdownDropsWaitingJobsAndLetsTheRunningOneFinish) {
  std::promise<void> started;
  std::promise<void> release;
  std::atomic<int> ran{0};
  CommandWorker worker;
  worker.Submit([&] {
    started.set_value();
    release.get_future().wait();
    ++ran;
  });
  worker.Submit([&] { ++ran; });
  // Shutdown must find the first job already running. If it were still waiting it would be dropped
  // too, and ran would end at 0.
  started.get_future().wait();
  worker.Shutdown();
  EXPECT_FALSE(worker.Submit([&] { ++ran; }));
  EXPECT_TRUE(worker.Busy());
  release.set_value();
  while (worker.Busy())
    std::this_thread::yield();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace velmora
