#pragma once

#include <string>

#include "session/platform_services.h"

namespace velmora {

// The real adapters of this system: the termios serial port, curl, the X11 support-window bus
// and key strokes, the program launcher, the system clocks and the settings file at
// `settingsPath`.
PlatformServices MakeSystemServices(const std::string& settingsPath);

}  // namespace velmora
