#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "command_table/command_table.h"
#include "receiver/log_writer.h"
#include "receiver/receive_state.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_command_runner.h"
#include "support/fakes/fake_log_clock.h"
#include "support/fakes/owner_thread_dispatcher.h"
#include "support/fakes/recording_reception.h"

namespace velmora {

// What the receive loop's fixtures have around the device: virtual time, the table, the host
// that records lines and events, and the log. Each fixture adds its device and the loop, and
// clears host.OnLog before its own parts go.
class ReceptionParts : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kStart = 100000;

  testing::FakeClock clock{kStart};
  CommandTable table;
  ReceiveState state;
  testing::OwnerThreadDispatcher ui;
  testing::FakeLogClock logClock;
  testing::RecordingReception host{clock, state};
  testing::FakeCommandRunner runner{table};
  LogWriter log{host, logClock, ui};
};

}  // namespace velmora
