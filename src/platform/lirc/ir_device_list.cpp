/*
 * Builds the list of infrared devices offered to the user. Kernel nodes are gathered by name in a
 * map, first from the remote-control class, which also yields the driver, then from the device
 * folder. Each node is then opened briefly through IIrFileCalls to put its abilities into words.
 * Serial ports come before them with a fixed ability text, and nothing is kept between calls.
 */
#include "platform/lirc/ir_device_list.h"

#include <linux/lirc.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The driver's name from a uevent file: "DRV_NAME=mceusb".
std::string DriverOf(const fs::path& rcFolder) {
  std::ifstream uevent(rcFolder / "uevent");
  std::string line;
  while (std::getline(uevent, line)) {
    // rfind from position 0 matches only at the start of the line; 9 is the length of "DRV_NAME=",
    // so "DRV_NAME=mceusb" gives "mceusb".
    if (line.rfind("DRV_NAME=", 0) == 0)
      return line.substr(9);
  }
  return {};
}

// A failure becomes the entry's text instead of an error, so one unusable device does not cost the
// user the rest of the list.
std::string AbilitiesOf(const std::string& path, IIrFileCalls& calls) {
  const int fd = calls.Open(path, false);
  if (fd < 0) {
    if (fd == -EACCES || fd == -EPERM) {
      const std::optional<IrFileStatus> status = calls.Stat(path);
      return "no access" + (status && !status->GroupName.empty()
                                ? " (group " + status->GroupName + ")"
                                : std::string());
    }
    return std::string("cannot be opened: ") + std::strerror(-fd);
  }
  std::uint32_t features = 0;
  const int error = calls.Ioctl(fd, LIRC_GET_FEATURES, features);
  // Closed before the error is looked at, so both outcomes release the descriptor.
  calls.Close(fd);
  if (error != 0)
    return "not a lirc device";
  std::string abilities;
  const auto add = [&abilities](const char* what) {
    abilities += abilities.empty() ? what : std::string(", ") + what;
  };
  if ((features & LIRC_CAN_REC_MODE2) != 0)
    add("receive");
  if ((features & LIRC_CAN_SEND_PULSE) != 0)
    add("send");
  return abilities.empty() ? "decoded codes only (no raw pulses)" : abilities;
}

// lirc0 < lirc2 < lirc10
bool NodeLess(const std::string& a, const std::string& b) {
  // Length first makes lirc2 (5 characters) come before lirc10 (6), which a plain comparison would
  // turn round. Only identical names compare equal, so the map does not merge different nodes.
  if (a.size() != b.size())
    return a.size() < b.size();
  return a < b;
}

}  // namespace

std::vector<IrDeviceEntry> ListKernelIrDevices(IIrFileCalls& calls, const KernelIrRoots& roots) {
  std::map<std::string, std::string, decltype(&NodeLess)> drivers(&NodeLess);
  std::error_code error;
  // With an error code passed in, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const fs::directory_entry& rc : fs::directory_iterator(roots.sysClassRc, error)) {
    std::error_code inner;
    for (const fs::directory_entry& node : fs::directory_iterator(rc.path(), inner)) {
      const std::string name = node.path().filename().string();
      if (name.rfind("lirc", 0) == 0)
        drivers[name] = DriverOf(rc.path());
    }
  }
  // Nodes the class does not list (an older kernel, a container without /sys) count too.
  for (const fs::directory_entry& node : fs::directory_iterator(roots.dev, error)) {
    const std::string name = node.path().filename().string();
    // At least one digit must follow, so "lirc" and "lircd" are passed over. try_emplace keeps the
    // driver of a name already found and gives a new one an empty driver.
    if (name.rfind("lirc", 0) == 0 && name.size() > 4 &&
        std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      drivers.try_emplace(name);
  }
  std::vector<IrDeviceEntry> entries;
  for (const auto& [name, driver] : drivers) {
    const std::string path = (fs::path(roots.dev) / name).string();
    entries.push_back({path, "kernel IR device", driver, AbilitiesOf(path, calls)});
  }
  return entries;
}

std::vector<IrDeviceEntry> ListIrDevices() {
  std::vector<IrDeviceEntry> entries;
  for (const std::string& path : ListSerialDevices())
    // A port says nothing of what is attached to it: only a device that answers does
    // (flash-led, the connection test).
    entries.push_back({path, "serial port", {}, std::string(kUnknownSerialAbilities)});
  PosixIrFileCalls calls;
  for (IrDeviceEntry& entry : ListKernelIrDevices(calls))
    entries.push_back(std::move(entry));
  return entries;
}

// Goes through the full listing, so each kernel node is opened and asked even though only the
// paths are kept.
std::vector<std::string> ListIrDevicePaths() {
  std::vector<std::string> paths;
  for (const IrDeviceEntry& entry : ListIrDevices())
    paths.push_back(entry.Path);
  return paths;
}

}  // namespace velmora
