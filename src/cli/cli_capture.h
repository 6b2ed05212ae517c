#pragma once

#include <cstdint>
#include <string>

#include "infrared/capture_conversion.h"

namespace velmora {

// The bytes of the regular file `name`, or of standard input for "-". Raises CliError naming
// the file when it is missing, no regular file, unreadable, or over `largest` bytes (then with
// `tooLarge` as the reason).
std::string ReadInputFile(const std::string& name, std::uint64_t largest,
                          const std::string& tooLarge);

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
