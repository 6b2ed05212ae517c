#pragma once

#include <string>

#include "infrared/capture_conversion.h"

namespace velmora {

// A recording read and converted as `capture`, `learn --capture` and reception from a file
// take it. `name` is the path, or "-" for standard input. Raises CliError naming the file
// (and the line) when it cannot be read or holds no frame; with `presses` a capture whose presses
// give no block is returned with its error, so that they can be explained.
CaptureConversion ReadCapture(const std::string& name, bool presses = false);

// Before reception is started on `device`: when it names a recording, reads it as ReadCapture
// does, so that a bad one is refused at once with its file and line instead of reception
// trying it again every second. Other devices are left to reception.
void CheckCaptureDevice(const std::string& device);

}  // namespace velmora
