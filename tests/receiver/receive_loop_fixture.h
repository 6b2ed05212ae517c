#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "receiver/receive_loop.h"
#include "receiver/reception_parts.h"
#include "support/fakes/loop_run.h"
#include "support/fakes/scripted_ir_device.h"

namespace velmora {

// The receive loop on the test thread, in virtual time, against a scripted device that knows
// no exchange of its own.
class ReceiveLoopTest : public ReceptionParts {
 protected:
  // The device writes "Finish" into the log when it finishes a receive, so that the log shows
  // where the loop lets it.
  ReceiveLoopTest() {
    device.Log = [this](std::string_view message) { log.Write(message); };
  }
  ~ReceiveLoopTest() override { host.OnLog = nullptr; }

  void RunUntil(const std::function<bool()>& done) { testing::RunLoopUntil(loop, clock, ui, done); }
  void RunUntilLogged(const std::string& message, int count = 1) {
    RunUntil([&] { return host.Count("Log " + message) >= count; });
  }

  testing::ScriptedIrDevice device{clock};
  ReceiveLoop loop{device, clock, table, state, host, host, runner, ui, log};

  // For the tests that both receivers' fixtures run (receiver_fixtures_test.cpp).
  void StarveReadsBeforeOpening() { device.BlockWhenIdle = true; }
  void StarveReadsOnceOpen() {}
  bool ReadWaits() { return device.HasBlockedReceive(); }
  bool DeviceOpen() { return device.IsOpen(); }
};

}  // namespace velmora
