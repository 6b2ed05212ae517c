#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "command_table/command_table.h"
#include "common/ui_dispatcher.h"
#include "receiver/ir_device.h"
#include "receiver/log_writer.h"
#include "session/device_outcomes.h"
#include "session/platform_services.h"
#include "session/settings_holder.h"

namespace velmora {

// The infrared devices beside reception: which device a setting or a path names, what it can
// do, and the exchanges that open a device of their own for a moment (sending a learned
// signal, the LED flash test, reading a recording's first press). Reception's own device is
// made here too, as the session is built.
class IrDevices {
 public:
  IrDevices(const PlatformServices& services, IUiDispatcher& ui, LogWriter& log,
            const SettingsHolder& settings, const CommandTable& table)
      : services_(services), ui_(ui), log_(log), settings_(settings), table_(table) {}
  IrDevices(const IrDevices&) = delete;
  IrDevices& operator=(const IrDevices&) = delete;

  // Which device: the one the settings name, or `path` (the system's file name, as --device
  // gives it) instead; the one a port number and a SerialDevice text (code page 932, as the
  // receiver options hold it) name. Any thread.
  IrDeviceChoice ConfiguredDevice(const std::string& path = {}) const;
  IrDeviceChoice ChosenDevice(int comPort, const std::string& serialDevice) const;
  // What the device can do, without opening it. Any thread.
  IrDeviceCapabilities DeviceCapabilities();
  IrDeviceCapabilities DeviceCapabilities(const IrDeviceChoice& device);
  // On the worker or the command-line program's thread, never the user-interface thread:
  // each opens the device on its own, does its exchange and closes it, so reception must not
  // hold it meanwhile (the device is then busy). Transmits the learned signal of `record`
  // on `channel` (0 to Channels - 1); flashes the LED.
  TransmitOutcome Transmit(const CommandPtr& record, int channel, const IrDeviceChoice& device);
  LedFlashOutcome FlashLed(const IrDeviceChoice& device);
  // Blocking: the first signal that `device` gives (a recording: its first press), read as
  // reception reads it.
  CapturedSignalOutcome ReadFirstSignal(const IrDeviceChoice& device);

  // A device for `choice`, asked again at every opening, made by the platform's factory.
  std::unique_ptr<IIrDevice> MakeDevice(std::function<IrDeviceChoice()> choice);

  // A recording read and converted already: the devices opening it as a capture file take
  // its blocks from here instead of reading the file again. Null forgets it. Any thread.
  void GiveConvertedRecording(std::shared_ptr<const ConvertedRecording> recording);

 private:
  std::shared_ptr<const ConvertedRecording> Converted() const;

  std::string DevicePath(const std::string& serialDevice) const;

  const PlatformServices& services_;
  IUiDispatcher& ui_;
  LogWriter& log_;
  const SettingsHolder& settings_;
  const CommandTable& table_;
  mutable std::mutex convertedMutex_;
  std::shared_ptr<const ConvertedRecording> converted_;
};

}  // namespace velmora
