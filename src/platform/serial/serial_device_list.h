#pragma once

#include <string>
#include <vector>

namespace velmora {

// Where to look: the device folder and the kernel's view of its terminals. Tests point both
// at a folder of their own.
struct SerialDeviceRoots {
  std::string dev = "/dev";
  std::string sysClassTty = "/sys/class/tty";
};

// The serial devices this system has, for the user to choose from: the built-in ports
// (ttyS*), USB adapters (ttyUSB*, ttyACM*) and their stable names under serial/by-id, each
// group in natural order (ttyS2 before ttyS10). Pseudo-terminals are not offered. A built-in
// port whose UART the kernel reports as unknown (type 0) has no hardware behind it and is
// left out; without that report the port is kept.
std::vector<std::string> ListSerialDevices(const SerialDeviceRoots& roots = {});

}  // namespace velmora
