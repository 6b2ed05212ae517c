#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "receiver/receive_loop.h"
#include "receiver/reception_parts.h"
#include "receiver/serial_ir_device.h"
#include "support/fakes/fake_ir_device.h"
#include "support/fakes/fake_serial_port.h"
#include "support/fakes/loop_run.h"

namespace velmora {

// The receive loop over the serial device over a scripted port, on the test thread, in
// virtual time.
class SerialReceptionTest : public ReceptionParts {
 protected:
  SerialReceptionTest() {
    device.Attach(port);
    // The end-marker waiter is a real thread: a pause of the loop lets it finish its part of
    // the exchange before virtual time goes on, so that every run takes the same ticks.
    clock.SetOnSleep([this](int) { Settle(); });
  }

  ~SerialReceptionTest() override {
    host.OnLog = nullptr;
    // A waiter still running ends before the loop goes.
    while (serial.KThdComp4().Running())
      ui.PumpWhenPosted();
  }

  void Settle() {
    ui.Pump();
    if (!device.EndDelay)
      return;  // without an end marker the waiter waits to be aborted
    while (serial.KThdComp4().Running()) {
      if (!ui.PumpWhenPosted())
        break;
    }
  }

  void RunUntil(const std::function<bool()>& done) { testing::RunLoopUntil(loop, clock, ui, done); }
  void RunUntilLogged(const std::string& message, int count = 1) {
    RunUntil([&] { return host.Count("Log " + message) >= count; });
  }

  std::unique_ptr<testing::FakeSerialPort> ownPort =
      std::make_unique<testing::FakeSerialPort>(clock);
  testing::FakeSerialPort& port = *ownPort;
  testing::FakeIrDevice device;
  // The COMPort setting, read at every opening.
  std::atomic<int> comPort{1};
  SerialIrDevice serial{std::move(ownPort),
                        [this] {
                          return IrDeviceChoice{comPort, {}};
                        },
                        IrDeviceContext{clock, ui, [this](std::string_view m) { log.Write(m); }}};
  ReceiveLoop loop{serial, clock, table, state, host, host, runner, ui, log};

  // For the tests that both receivers' fixtures run (receiver_fixtures_test.cpp). Reads that
  // starve wait, as for a button nobody presses, only once the port is prepared.
  void StarveReadsBeforeOpening() {}
  void StarveReadsOnceOpen() { port.SetBlockWhenStarved(true); }
  bool ReadWaits() { return port.HasBlockedRead(); }
  bool DeviceOpen() { return port.IsOpen(); }
};

}  // namespace velmora
