#pragma once

#include <functional>
#include <memory>
#include <string>

#include "session/platform_services.h"

namespace velmora {

// The infrared device a choice names, its kind decided by the path at every opening: a serial
// port, a kernel IR device (/dev/lircN), a FIFO of kernel-style samples or a capture file.
std::unique_ptr<IIrDevice> MakeIrDevice(std::function<IrDeviceChoice()> choice,
                                        const IrDeviceContext& context);

// The real adapters of this system: the infrared device (MakeIrDevice), curl, the X11
// support-window bus and key strokes, the program launcher, the system clocks and the
// settings file at `settingsPath`.
PlatformServices MakeSystemServices(const std::string& settingsPath);

}  // namespace velmora
