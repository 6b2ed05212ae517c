/*
 * Builds the list of selectable serial ports from folder listings alone; no device is opened.
 * ListSerialDevices reads the device folder once, filters that listing by name prefix, asks sysfs
 * about built-in ports, and sorts each group before appending it, so the groups keep a fixed
 * order. The links under serial/by-id come last, so one adapter can appear under two paths.
 */
#include "platform/serial/serial_device_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The number after `prefix` when `name` is the prefix followed by digits only.
bool HasNumberAfter(std::string_view name, std::string_view prefix) {
  // The size test rejects a bare prefix, for which all_of would be true on an empty range. With
  // prefix ttyS, "ttySAC0" fails at the 'A'.
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Orders names with their digit runs compared as numbers.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
    const bool digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
    if (digitA && digitB) {
      std::size_t endA = i;
      std::size_t endB = j;
      while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA])) != 0)
        ++endA;
      while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB])) != 0)
        ++endB;
      // Leading zeros aside, the longer run is the larger number.
      const std::string_view runA = std::string_view(a).substr(i, endA - i);
      const std::string_view runB = std::string_view(b).substr(j, endB - j);
      // A run of zeros only gives npos, which min turns into the run's size, leaving an empty view
      // that ranks below every other number. Comparing digits as text means a long run cannot
      // overflow: "2" against "10" is decided by length, 1 < 2.
      const auto trimmedA = runA.substr(std::min(runA.find_first_not_of('0'), runA.size()));
      const auto trimmedB = runB.substr(std::min(runB.find_first_not_of('0'), runB.size()));
      if (trimmedA.size() != trimmedB.size())
        return trimmedA.size() < trimmedB.size();
      if (trimmedA != trimmedB)
        return trimmedA < trimmedB;
      i = endA;
      j = endB;
      continue;
    }
    if (a[i] != b[j])
      return a[i] < b[j];
    ++i;
    ++j;
  }
  // One name is used up here, so the one with nothing left sorts first.
  return a.size() - i < b.size() - j;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that is missing or unreadable yields no names instead of an exception; an error
  // midway keeps the names read so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  return names;
}

// False only when the kernel says the port's UART is unknown.
bool HasUart(const SerialDeviceRoots& roots, const std::string& name) {
  std::ifstream type(fs::path(roots.sysClassTty) / name / "type");
  int uart = -1;
  // The stream is tested first because a failed parse can itself store 0 in uart.
  return !(type >> uart) || uart != 0;
}

void AppendSorted(std::vector<std::string>& devices, std::vector<std::string> group) {
  std::sort(group.begin(), group.end(), NaturalLess);
  devices.insert(devices.end(), group.begin(), group.end());
}

}  // namespace

std::vector<std::string> ListSerialDevices(const SerialDeviceRoots& roots) {
  const fs::path dev(roots.dev);
  const std::vector<std::string> names = NamesIn(dev);
  std::vector<std::string> devices;
  for (const std::string_view prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
    std::vector<std::string> group;
    for (const std::string& name : names) {
      if (HasNumberAfter(name, prefix) && (prefix != "ttyS" || HasUart(roots, name)))
        group.push_back((dev / name).string());
    }
    AppendSorted(devices, std::move(group));
  }
  std::vector<std::string> stable;
  const fs::path byId = dev / "serial" / "by-id";
  for (const std::string& name : NamesIn(byId))
    stable.push_back((byId / name).string());
  AppendSorted(devices, std::move(stable));
  return devices;
}

}  // namespace velmora
