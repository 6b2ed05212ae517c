#pragma once

#include <string>

#include "matching/remote_data.h"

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

// The first signal of a recording (or of a device), read for learning it into a record.
struct CapturedSignalOutcome : DeviceReport {
  enum class Result {
    kRead,
    kNoSignal,  // the recording holds no press with a frame (or the device gave none in time)
    kPortBusy,
    kPortError,  // it could not be opened or read: Error names the file and line
    kDeviceFailed,
  };
  Result What = Result::kRead;
  RemoteDataBlock Block{};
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
