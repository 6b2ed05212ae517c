#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "receiver/serial_ir_device.h"
#include "session/platform_services.h"
#include "support/fakes/fake_log_clock.h"
#include "support/fakes/no_desktop.h"

namespace velmora::testing {

// The services every session test leaves alone: no desktop, a fixed log clock, and serial
// device names taken as paths. The test adds the port, the recorder, the clock and the
// settings storage it wants to watch.
inline PlatformServices HeadlessServices() {
  PlatformServices services;
  services.WindowBus = std::make_unique<NoDesktop>();
  services.Keys = std::make_unique<NoDesktop>();
  services.Launcher = std::make_unique<NoDesktop>();
  services.LogClock = std::make_unique<FakeLogClock>();
  services.DevicePath = [](std::string_view device) { return std::string(device); };
  return services;
}

// Devices of the original kind over scripted ports: the first one made, reception's (the
// session makes it as it is built), on `receptionPort`; every later one (an LED test, a
// transmission, a question of what the device can do) on a port from `newPort`.
inline IrDeviceFactory SerialDevicesOn(std::unique_ptr<ISerialPort> receptionPort,
                                       std::function<std::unique_ptr<ISerialPort>()> newPort) {
  auto first = std::make_shared<std::unique_ptr<ISerialPort>>(std::move(receptionPort));
  return [first, newPort = std::move(newPort)](
             std::function<IrDeviceChoice()> choice,
             const IrDeviceContext& context) -> std::unique_ptr<IIrDevice> {
    std::unique_ptr<ISerialPort> port = *first ? std::move(*first) : newPort();
    return std::make_unique<SerialIrDevice>(std::move(port), std::move(choice), context);
  };
}

}  // namespace velmora::testing
