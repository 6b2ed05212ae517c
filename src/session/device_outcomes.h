#pragma once

#include <string>

namespace velmora {

// What every operation on the infrared device tells besides its result.
struct DeviceReport {
  std::string Error;    // why it failed, in the system's words (empty when it did not)
  std::string Device;   // the device file used (empty: the port number names none)
  std::string Warning;  // worth saying though it worked: "line errors were pending on ..."
};

// What sending a learned signal came to.
struct TransmitOutcome : DeviceReport {
  enum class Result {
    kSent,
    kNoSignal,        // the command holds no learned signal
    kNotSupported,    // the device cannot transmit
    kNoSuchChannel,   // the device has no such channel
    kPortBusy,        // another program (or reception) holds the device
    kPortError,       // the device could not be opened
    kDeviceFailed,    // the device failed during the exchange (unplugged, say)
    kNoConfirmation,  // the device did not answer every step of the exchange
  };
  Result What = Result::kSent;
};

// What the LED flash test came to.
struct LedFlashOutcome : DeviceReport {
  enum class Result {
    kFlashed,
    kNotSupported,  // the device has no LED to flash
    kPortBusy,
    kPortError,
    kDeviceFailed,
  };
  Result What = Result::kFlashed;
};

}  // namespace velmora
