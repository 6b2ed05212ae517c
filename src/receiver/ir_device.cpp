/*
 * Picks the device path purely from its arguments, without checking it exists.
 */
#include "receiver/ir_device.h"

namespace velmora {

std::string PortDevicePath(int number, const std::string& path) {
  if (!path.empty())
    return path;
  if (number <= 0)
    return {};
  // Port 3 gives /dev/ttyS2.
  return "/dev/ttyS" + std::to_string(number - 1);
}

}  // namespace velmora
