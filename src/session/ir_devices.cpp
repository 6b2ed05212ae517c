/*
 * Runs short exchanges with an infrared device: sending a learned signal, flashing the LED and
 * reading a first signal. Each of them makes a device object of its own from a choice and hands
 * the work to UseDevice, which opens the device, runs the exchange and turns exceptions into
 * outcome values. Transmit and FlashLed first refuse what the capabilities rule out, so a refusal
 * never touches the port. The converted recording is shared with the devices under a mutex.
 */
#include "session/ir_devices.h"

#include <exception>
#include <utility>

namespace velmora {
namespace {

// Opens `device` for one exchange and closes it again. What fails is the outcome: busy, not
// opened, or failed during the exchange; `exchange` sets what the exchange itself came to.
template <typename Outcome, typename Exchange>
Outcome UseDevice(IIrDevice& device, Outcome outcome, Exchange exchange) {
  using Result = typename Outcome::Result;
  // Opening has a try block of its own: a device that did not open is not closed, and its failure
  // is not mistaken for one during the exchange. False from Open() is no failure; the exchange
  // goes on and the outcome carries a warning.
  try {
    if (!device.Open())
      outcome.Warning = "line errors were pending on " + outcome.Device;
  } catch (const IrDeviceError& error) {
    // Only IrDeviceError can tell a busy port from other failures, so its handler stands before
    // the general one.
    outcome.What = error.Busy() ? Result::kPortBusy : Result::kPortError;
    outcome.Error = error.what();
    return outcome;
  } catch (const std::exception& error) {
    outcome.What = Result::kPortError;
    outcome.Error = error.what();
    return outcome;
  }
  try {
    exchange(outcome);
    // Closing belongs to the exchange: if it throws, kDeviceFailed replaces whatever result the
    // exchange had set.
    device.Close();
  } catch (const std::exception& error) {
    outcome.What = Result::kDeviceFailed;
    outcome.Error = error.what();
    try {
      device.Close();
    } catch (const std::exception&) {
      // Gone with the device; the failure is told already.
    }
  }
  return outcome;
}

// "the serial infrared device on /dev/ttyS0"
std::string Named(const IrDeviceCapabilities& capabilities, const std::string& path) {
  return "the " + capabilities.Kind + " on " + (path.empty() ? "no device" : path);
}

}  // namespace

IrDeviceChoice IrDevices::ConfiguredDevice(const std::string& path) const {
  const auto settings = settings_.Snapshot();
  // A given `path` is already the system's file name and is used unconverted; the port number
  // comes from the settings either way.
  return {settings->App.COMPort, path.empty() ? DevicePath(settings->App.SerialDevice) : path};
}

IrDeviceChoice IrDevices::ChosenDevice(int comPort, const std::string& serialDevice) const {
  return {comPort, DevicePath(serialDevice)};
}

std::string IrDevices::DevicePath(const std::string& serialDevice) const {
  if (serialDevice.empty())
    return {};
  // Without a converter from the platform, the setting's bytes are used as they are.
  return services_.DevicePath ? services_.DevicePath(serialDevice) : serialDevice;
}

std::unique_ptr<IIrDevice> IrDevices::MakeDevice(std::function<IrDeviceChoice()> choice) {
  // The callbacks capture `this`, so this object must outlive the devices made here. The recording
  // is fetched through a call, so a device made earlier still finds one given later.
  return services_.MakeIrDevice(
      std::move(choice),
      IrDeviceContext{*services_.Clock, ui_, [this](std::string_view line) { log_.Write(line); },
                      [this] { return Converted(); }});
}

void IrDevices::GiveConvertedRecording(std::shared_ptr<const ConvertedRecording> recording) {
  std::lock_guard lock(convertedMutex_);
  // Whoever took the previous recording keeps it alive through its own shared_ptr; later calls of
  // Converted() get the new one.
  converted_ = std::move(recording);
}

std::shared_ptr<const ConvertedRecording> IrDevices::Converted() const {
  std::lock_guard lock(convertedMutex_);
  return converted_;
}

IrDeviceCapabilities IrDevices::DeviceCapabilities() {
  return DeviceCapabilities(ConfiguredDevice());
}

IrDeviceCapabilities IrDevices::DeviceCapabilities(const IrDeviceChoice& device) {
  return MakeDevice([device] { return device; })->Capabilities();
}

TransmitOutcome IrDevices::Transmit(const CommandPtr& record, int channel,
                                    const IrDeviceChoice& choice) {
  using Result = TransmitOutcome::Result;
  TransmitOutcome outcome;
  // One copy of the record serves both the check and the sending, so an edit of the table
  // meanwhile cannot change the signal halfway. Without a copy the outcome is kNoSignal.
  const auto copy = table_.CopyOf(record);
  const RemoteDataBlock data = copy ? copy->RemoteData : RemoteDataBlock{};
  const std::unique_ptr<IIrDevice> device = MakeDevice([choice] { return choice; });
  outcome.Device = device->Path();
  const IrDeviceCapabilities can = device->Capabilities();
  if (!copy || !copy->HasLearnedSignal()) {
    outcome.What = Result::kNoSignal;
  } else if (!can.CanTransmit) {
    outcome.What = Result::kNotSupported;
    outcome.Error = Named(can, outcome.Device) + " cannot transmit";
  } else if (channel < 0 || channel >= can.Channels) {
    // Channels count from 0 in the code and from 1 in the message: with Channels at 2, channels 0
    // and 1 pass, 2 is refused, and the text says "channels 1 to 2".
    outcome.What = Result::kNoSuchChannel;
    outcome.Error =
        Named(can, outcome.Device) + " has channels 1 to " + std::to_string(can.Channels);
  } else {
    outcome = UseDevice(*device, std::move(outcome), [&](TransmitOutcome& sent) {
      // A missing confirmation comes as false, not as an exception, so the device is closed in the
      // normal way and the result stays kNoConfirmation.
      if (!device->Transmit(channel, data)) {
        sent.What = Result::kNoConfirmation;
        sent.Error = "the device on " + sent.Device + " did not confirm the transmission";
      }
    });
  }
  return outcome;
}

LedFlashOutcome IrDevices::FlashLed(const IrDeviceChoice& choice) {
  LedFlashOutcome outcome;
  const std::unique_ptr<IIrDevice> device = MakeDevice([choice] { return choice; });
  outcome.Device = device->Path();
  const IrDeviceCapabilities can = device->Capabilities();
  if (!can.CanFlashLed) {
    outcome.What = LedFlashOutcome::Result::kNotSupported;
    outcome.Error = Named(can, outcome.Device) + " has no LED to flash";
    return outcome;
  }
  return UseDevice(*device, std::move(outcome), [&](LedFlashOutcome&) { device->FlashLed(); });
}

CapturedSignalOutcome IrDevices::ReadFirstSignal(const IrDeviceChoice& choice) {
  CapturedSignalOutcome outcome;
  const std::unique_ptr<IIrDevice> device = MakeDevice([choice] { return choice; });
  outcome.Device = device->Path();
  return UseDevice(*device, std::move(outcome), [&](CapturedSignalOutcome& read) {
    device->PrepareReception();
    const IrReceiveOutcome received = device->Receive(read.Block);
    // Thrown so that UseDevice reports kDeviceFailed with this reason and still tries to close the
    // device. Results other than a signal or a lost device become kNoSignal below.
    if (received.What == IrReceiveResult::kDeviceGone)
      throw IrDeviceError(received.Reason);
    if (received.What != IrReceiveResult::kSignal) {
      read.What = CapturedSignalOutcome::Result::kNoSignal;
      read.Error = read.Device + ": no signal";
    }
  });
}

}  // namespace velmora
