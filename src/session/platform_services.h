#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "execution/key_synthesizer.h"
#include "execution/program_launcher.h"
#include "execution/support_window_bus.h"
#include "receiver/ir_device.h"
#include "receiver/log_line.h"
#include "session/settings_storage.h"
#include "web/http_transport.h"

namespace velmora {

// Everything the session needs of the world outside the core: the real adapters, the
// simulators' for a demonstration, or fakes in tests.
struct PlatformServices {
  // Makes the infrared devices: reception's (made first, as the session is built), and one
  // of its own for each LED test, transmission and question of what a device can do.
  IrDeviceFactory MakeIrDevice;
  std::unique_ptr<IHttpTransport> Http;
  std::unique_ptr<ISupportWindowBus> WindowBus;
  std::unique_ptr<IKeySynthesizer> Keys;
  std::unique_ptr<IProgramLauncher> Launcher;
  std::unique_ptr<IClock> Clock;
  std::unique_ptr<ILogClock> LogClock;
  std::unique_ptr<ISettingsStorage> Storage;
  // The device path for the SerialDevice setting (code page 932 bytes, as the file holds it):
  // the system takes file names in UTF-8.
  std::function<std::string(std::string_view serialDevice)> DevicePath;
};

}  // namespace velmora
