// The receive loop on its own thread while the user-interface thread and a third thread use
// the command table: cleared, refilled and edited in the middle of matching passes, learning
// armed and disarmed, find mode switched. Run under ThreadSanitizer (label "tsan"), it must
// report nothing; in a normal build it checks that reception goes on throughout.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "common/task_queue_dispatcher.h"
#include "receiver/receive_loop.h"
#include "receiver/serial_ir_device.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_command_runner.h"
#include "support/fakes/fake_ir_device.h"
#include "support/fakes/fake_log_clock.h"
#include "support/fakes/fake_serial_port.h"
#include "support/fakes/recording_reception.h"
#include "support/fakes/test_signals.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeCommandRunner;
using testing::FakeIrDevice;
using testing::FakeLogClock;
using testing::FakeSerialPort;
using testing::Record;
using testing::RecordingReception;
using testing::Signal;

// The caption of the records of signal `number`: "S3". (Built by appending: GCC 12 warns
// wrongly about adding a literal and a temporary string.)
std::string Named(unsigned number) {
  std::string caption = "S";
  caption += std::to_string(number);
  return caption;
}

constexpr unsigned kSignals = 8;
constexpr int kPresses = 150;
constexpr int kPassesWanted = 100;

TEST(ReceiveLoopThreadsTest, TableChangedByOtherThreadsWhilePassesRun) {
  FakeClock clock(100000);
  // Real slack for the end-marker waiter, so that most end markers are read in time.
  clock.SetOnSleep([](int milliseconds) {
    if (milliseconds >= 50)
      std::this_thread::sleep_for(1ms);
  });
  auto port = std::make_unique<FakeSerialPort>(clock);
  FakeIrDevice device;
  device.Attach(*port);
  for (int i = 0; i < kPresses; ++i)
    device.QueuePress(Signal(static_cast<unsigned>(i) % kSignals));
  CommandTable table;
  ReceiveState state;
  TaskQueueDispatcher ui;
  FakeLogClock logClock;
  RecordingReception host(clock, state);
  ReceiveSettings settings;
  settings.ResvThrough = 20;
  host.SetSettings(settings);
  FakeCommandRunner runner(table);
  // Half the signals run their command; the others are refused, so passes walk on.
  for (unsigned s = 0; s < kSignals; s += 2)
    runner.Refuse(Named(s));
  LogWriter log(host, logClock, ui);
  SerialIrDevice serial(
      std::move(port), [] { return IrDeviceChoice{}; },
      IrDeviceContext{clock, ui, [&log](std::string_view m) { log.Write(m); }});
  ReceiveLoop loop(serial, clock, table, state, host, host, runner, ui, log);

  std::atomic<bool> done{false};
  std::thread editor([&] {
    std::mt19937 random(7);
    int round = 0;
    while (!done) {
      ++round;
      table.Clear();
      for (unsigned s = 0; s < 3 * kSignals; ++s) {
        table.Append(Record(Named(s % kSignals), Signal(s % kSignals)));
      }
      for (int edit = 0; edit < 20 && !done; ++edit) {
        {
          auto access = table.Lock();
          if (access.Count() == 0)
            continue;
          const CommandPtr& record = access.At(random() % access.Count());
          record->Caption = Named(static_cast<unsigned>(random() % kSignals));
          record->SetRemoteData(Signal(random() % (kSignals + 2)));
          record->Found = false;
        }
        if (edit % 5 == 0)
          state.SetLearningTarget(table.At(random() % table.Count()));
        if (edit % 5 == 1)
          state.SetLearningTarget(nullptr);
        if (edit % 7 == 0 && !state.FindResultPending)
          state.FindMode = true;
        std::this_thread::sleep_for(100us);
      }
      if (round % 3 == 0)
        host.Logging = !host.Logging;
    }
  });

  loop.KThdComp1().Start();
  const auto limit = std::chrono::steady_clock::now() + 120s;
  ui.RunUntil(
      [&] {
        // The list paints from the table on this thread meanwhile.
        {
          auto access = table.Lock();
          int found = 0;
          for (const CommandPtr& record : access.Records())
            found += record->Found ? 1 : 0;
          (void)found;
        }
        return runner.Calls().size() + static_cast<std::size_t>(host.Count("SignalLearned")) >=
               static_cast<std::size_t>(kPassesWanted);
      },
      limit);
  done = true;
  editor.join();

  // Shutting down as the main window does: stop, abort, keep handing over until it ended.
  loop.KThdComp1().RequestStop();
  loop.Abort();
  ui.RunUntil([&] { return !loop.KThdComp1().Running() && !serial.KThdComp4().Running(); });

  EXPECT_GE(runner.Calls().size() + static_cast<std::size_t>(host.Count("SignalLearned")),
            static_cast<std::size_t>(kPassesWanted))
      << "signals kept being matched or learned while the table changed";
  EXPECT_FALSE(state.PortOpen);
}

}  // namespace
}  // namespace velmora
