/*
 * Answers the fake device's ioctls from the scripted fields; a receive time-out that is set is
 * what the next get returns.
 */
#include "scripted_ir_file_calls.h"

#include <linux/lirc.h>

namespace velmora::testing {

int ScriptedIrFileCalls::Ioctl(int, unsigned long request, std::uint32_t& value) {
  // Recorded ahead of the error lookup, so a failing request is listed too.
  Ioctls.emplace_back(request, value);
  if (const auto error = IoctlErrors.find(request); error != IoctlErrors.end())
    return -error->second;
  switch (request) {
    case LIRC_GET_FEATURES:
      value = Features;
      return 0;
    case LIRC_GET_MIN_TIMEOUT:
      value = MinTimeout;
      return 0;
    case LIRC_GET_MAX_TIMEOUT:
      value = MaxTimeout;
      return 0;
    case LIRC_GET_REC_TIMEOUT:
      value = RecTimeout;
      return 0;
    case LIRC_SET_REC_TIMEOUT:
      RecTimeout = value;
      return 0;
    default:
      return 0;
  }
}

}  // namespace velmora::testing
