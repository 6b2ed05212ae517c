#pragma once

#include <string>
#include <vector>

#include "platform/lirc/ir_file_calls.h"
#include "platform/serial/serial_device_list.h"

namespace velmora {

// What a serial port is said to be able to do: nothing is known until a device answers.
inline constexpr const char* kUnknownSerialAbilities = "unknown (flash-led tests for a device)";

// One infrared device this system has, for the user to choose from.
struct IrDeviceEntry {
  std::string Path;       // /dev/ttyS0, /dev/lirc0
  std::string Kind;       // "serial port", "kernel IR device"
  std::string Driver;     // the kernel's driver name of a kernel IR device (mceusb, gpio_ir_recv)
  std::string Abilities;  // "receive, send", "receive", "no access (group video)"
};

// Where kernel IR devices are looked for: the kernel's remote-control class names each
// receiver's driver and its lirc node (rcN/lircM), and /dev holds the nodes.
struct KernelIrRoots {
  std::string dev = "/dev";
  std::string sysClassRc = "/sys/class/rc";
};

// The kernel IR devices (in natural order), each opened for a moment to ask what it can do.
std::vector<IrDeviceEntry> ListKernelIrDevices(IIrFileCalls& calls,
                                               const KernelIrRoots& roots = {});

// Serial ports and kernel IR devices together: what the receiver options and
// `velmora-remote-cli devices` offer.
std::vector<IrDeviceEntry> ListIrDevices();
// Their paths alone, serial ports first.
std::vector<std::string> ListIrDevicePaths();

}  // namespace velmora
