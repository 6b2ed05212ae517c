#pragma once

#include <memory>
#include <string>
#include <string_view>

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

}  // namespace velmora::testing
