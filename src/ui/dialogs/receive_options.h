#pragma once

#include <cstdint>
#include <string>

#include "command_table/settings.h"
#include "matching/match_defaults.h"

namespace velmora {

// The settings of the receiver link that the receiver options dialog edits. Texts are code
// page 932 bytes, as in the settings.
struct ReceiveOptions {
  std::int32_t COMPort = 1;
  std::string SerialDevice;  // a device path; when not empty it names the port directly
  std::int32_t MatchLength = kDefaultMatchLength;
  double MatchThreshold = kDefaultMatchThreshold;
  bool SafeMatch = true;
  double SafeMatchThreshold = 83;
  std::int32_t ResvThrough = 200;
};

inline ReceiveOptions ReceiveOptionsOf(const AppSettings& settings) {
  return {settings.COMPort,        settings.SerialDevice, settings.MatchLength,
          settings.MatchThreshold, settings.SafeMatch,    settings.SafeMatchThreshold,
          settings.ResvThrough};
}

inline void StoreReceiveOptions(const ReceiveOptions& options, AppSettings& settings) {
  settings.COMPort = options.COMPort;
  settings.SerialDevice = options.SerialDevice;
  settings.MatchLength = options.MatchLength;
  settings.MatchThreshold = options.MatchThreshold;
  settings.SafeMatch = options.SafeMatch;
  settings.SafeMatchThreshold = options.SafeMatchThreshold;
  settings.ResvThrough = options.ResvThrough;
}

}  // namespace velmora
