// The thread component's contract: a worker per start, the start error, the stop flag, the
// end noticed on the user-interface thread and the synchronous hand-over.
#include "common/thread_component.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "common/core_texts.h"
#include "common/task_queue_dispatcher.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Worker lambdas capture locals of the test body, and these die before the fixture's members. A
// test that starts a worker therefore waits until Running() is false before it returns.
class ThreadComponentTest : public ::testing::Test {
 protected:
  // Runs hand-overs until `done()`, at most ten seconds.
  void RunUntil(const std::function<bool()>& done) {
    ui.RunUntil(done, std::chrono::steady_clock::now() + 10s);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(done()) << "gave up after ten seconds";
  }

  // Declared before the component, so it is built first and destroyed last, and is still there
  // while the component's destructor runs.
  TaskQueueDispatcher ui;
  TKThdComp thread{ui};
};

TEST_F(ThreadComponentTest, RunsOnANewWorkerAndIsNoticedEndingOnTheUiThread) {
  std::atomic<bool> finished{false};
  std::thread::id workerId;
  // Starts as true so that the final check also fails if OnTerminate is not called.
  bool runningInTerminate = true;
  std::thread::id terminateId;
  thread.OnExecute = [&](TKThdComp&) {
    workerId = std::this_thread::get_id();
    finished = true;
  };
  thread.OnTerminate = [&](TKThdComp& sender) {
    runningInTerminate = sender.Running();
    terminateId = std::this_thread::get_id();
  };

  thread.Start();
  EXPECT_TRUE(thread.Running());
  while (!finished)
    std::this_thread::sleep_for(1ms);
  // Lets the worker really end. The end still goes unnoticed, because this thread has run no
  // queued task since Start.
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(thread.Running()) << "running until the user-interface thread notices the end";

  RunUntil([&] { return !thread.Running(); });
  EXPECT_NE(workerId, std::this_thread::get_id());
  EXPECT_EQ(terminateId, std::this_thread::get_id());
  EXPECT_FALSE(runningInTerminate) << "the mark is cleared before OnTerminate runs";
}

TEST_F(ThreadComponentTest, StartingWhileRunningFailsWithTheThreadError) {
  std::atomic<bool> release{false};
  thread.OnExecute = [&](TKThdComp&) {
    while (!release)
      std::this_thread::sleep_for(1ms);
  };
  thread.Start();
  try {
    thread.Start();
    ADD_FAILURE() << "a second start succeeded";
  } catch (const EThreadError& error) {
    EXPECT_EQ(std::string(error.what()), kTextThreadAlreadyRunning);
  }
  release = true;
  // Ended but not yet noticed: still running, still refused.
  std::this_thread::sleep_for(20ms);
  EXPECT_THROW(thread.Start(), EThreadError);
  RunUntil([&] { return !thread.Running(); });
  // Cleared before the start, so the new worker loops again until the flag is set once more.
  release = false;
  EXPECT_NO_THROW(thread.Start()) << "a new worker once the end was noticed";
  release = true;
  RunUntil([&] { return !thread.Running(); });
}

TEST_F(ThreadComponentTest, StartWithoutOnExecuteDoesNothing) {
  bool terminated = false;
  thread.OnTerminate = [&](TKThdComp&) { terminated = true; };
  thread.Start();
  EXPECT_FALSE(thread.Running());
  // Would run an end notice if Start had queued one.
  ui.RunPending(20ms);
  EXPECT_FALSE(terminated);
}

TEST_F(ThreadComponentTest, StopRequestSetsTheWorkersFlagOnly) {
  EXPECT_TRUE(thread.StopRequested()) << "true while nothing runs";
  thread.RequestStop();  // nothing runs: nothing happens

  std::atomic<int> rounds{0};
  thread.OnExecute = [&](TKThdComp& sender) {
    while (!sender.StopRequested()) {
      ++rounds;
      std::this_thread::sleep_for(1ms);
    }
  };
  thread.Start();
  EXPECT_FALSE(thread.StopRequested()) << "a new start clears the flag";
  // Three rounds show that the flag stays clear while the worker runs, not just right after Start.
  while (rounds < 3)
    std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(thread.Running());
  // The worker leaves its loop only through this flag; Running() turns false later, once the end
  // has been noticed on this thread.
  thread.RequestStop();
  RunUntil([&] { return !thread.Running(); });
}

TEST_F(ThreadComponentTest, SynchronizeRunsOnTheUiThreadAndWaitsForIt) {
  std::thread::id handlerId;
  int seenCode = 0;
  std::string seenValue;
  // Starts at -1 so that the 0 expected below can only come from Synchronize, which hands the
  // handler a zeroed result.
  int startResult = -1;
  thread.OnSynchronize = [&](TKThdComp&, int code, const std::string& value, int& result) {
    handlerId = std::this_thread::get_id();
    seenCode = code;
    seenValue = value;
    startResult = result;
    result = 42;
  };
  std::atomic<int> returned{0};
  std::atomic<bool> afterwards{false};
  thread.OnExecute = [&](TKThdComp& sender) {
    returned = sender.Synchronize(7, "line");
    afterwards = true;
  };
  thread.Start();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(afterwards) << "the worker waits for the user-interface thread";

  RunUntil([&] { return !thread.Running(); });
  EXPECT_EQ(handlerId, std::this_thread::get_id());
  EXPECT_EQ(seenCode, 7);
  EXPECT_EQ(seenValue, "line");
  EXPECT_EQ(startResult, 0);
  EXPECT_EQ(returned, 42);
}

TEST_F(ThreadComponentTest, WorkerThatThrowsStillEndsAndCanBeStartedAgain) {
  // A plain int will do, as OnTerminate runs on this thread, like the check in RunUntil.
  int terminated = 0;
  thread.OnExecute = [](TKThdComp&) { throw std::runtime_error("worker failed"); };
  // The first worker throws, the count goes to 1 and Start is accepted, as the running mark is
  // already cleared. The second throws, the count goes to 2 and nothing restarts.
  thread.OnTerminate = [&](TKThdComp& sender) {
    // Restarting from the end notice, as a component that runs forever would.
    if (++terminated == 1)
      sender.Start();
  };
  thread.Start();
  RunUntil([&] { return terminated == 2 && !thread.Running(); });
}

TEST(ThreadComponentLifetimeTest, DestroyingStopsAndJoinsTheWorker) {
  TaskQueueDispatcher ui;
  std::atomic<bool> ended{false};
  {
    // Leaving this block must raise the stop flag and wait: the worker loops until it sees the
    // flag, and without a join the check below could still find false.
    TKThdComp thread(ui);
    thread.OnExecute = [&](TKThdComp& sender) {
      while (!sender.StopRequested())
        std::this_thread::sleep_for(1ms);
      ended = true;
    };
    thread.Start();
  }
  EXPECT_TRUE(ended);
  // The end notice that is still queued finds the component gone and does nothing.
  ui.RunPending(20ms);
}

}  // namespace
}  // namespace velmora
