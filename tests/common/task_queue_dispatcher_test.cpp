// The command-line program's user-interface thread: queued tasks in order, waited-for tasks.
#include "common/task_queue_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// The vector needs no lock: the tasks touch it only inside RunPending, on this thread.
TEST(TaskQueueDispatcherTest, PostedTasksRunInOrderWhenTheOwnerRunsThem) {
  TaskQueueDispatcher ui;
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i)
      ui.Post([&order, i] { order.push_back(i); });
  });
  worker.join();  // Post did not wait for anyone
  EXPECT_TRUE(order.empty());
  ui.Post([&] { order.push_back(5); });  // from the owner too: queued behind the others
  EXPECT_EQ(ui.RunPending(), 6U);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(TaskQueueDispatcherTest, InvokeWaitsForTheOwnerAndRunsBehindEarlierPosts) {
  TaskQueueDispatcher ui;
  std::vector<std::string> order;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    ui.Post([&] { order.push_back("posted"); });
    ui.Invoke([&] { order.push_back("invoked"); });
    returned = true;
    ui.Post([] {});  // the owner looks at `returned` after a task
  });
  // Gives the worker time to block in Invoke. A slow worker cannot fail the check below, because
  // the flag is still false then.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(returned);
  ui.RunUntil([&] { return returned.load(); });
  worker.join();
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "invoked"}));
}

TEST(TaskQueueDispatcherTest, InvokeOnTheOwnerRunsAtOnceAndErrorsReachTheCaller) {
  TaskQueueDispatcher ui;
  bool ran = false;
  // Queueing here would deadlock, as the thread that has to empty the queue would be the one
  // waiting.
  ui.Invoke([&] { ran = true; });
  EXPECT_TRUE(ran);

  std::string caught;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    try {
      ui.Invoke([] { throw std::runtime_error("failed on the owner"); });
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
    // Set after the catch, so RunUntil goes on until the worker has handled the exception; the
    // empty task then makes the owner look at the flag again.
    returned = true;
    ui.Post([] {});
  });
  ui.RunUntil([&] { return returned.load(); });
  worker.join();
  EXPECT_EQ(caught, "failed on the owner");
}

TEST(TaskQueueDispatcherTest, ShutdownReleasesWaitingWorkersAndDropsTasks) {
  TaskQueueDispatcher ui;
  bool ran = false;
  std::thread worker([&] { ui.Invoke([&] { ran = true; }); });
  std::this_thread::sleep_for(20ms);
  // The blocked Invoke returns without having run its task, which is what lets the join below
  // finish.
  ui.Shutdown();
  worker.join();
  ui.Post([&] { ran = true; });
  // An Invoke that begins after Shutdown must return as well, or late.join() would hang.
  std::thread late([&] { ui.Invoke([&] { ran = true; }); });
  late.join();
  EXPECT_EQ(ui.RunPending(), 0U);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace velmora
