#include "platform/platform_services_factory.h"

#include "platform/files/settings_file_storage.h"
#include "platform/http/curl_http_transport.h"
#include "platform/lirc/chosen_ir_device.h"
#include "platform/lirc/lirc_pulse_port.h"
#include "platform/locale/cp932_codec.h"
#include "platform/locale/locale_log_clock.h"
#include "platform/locale/system_clock.h"
#include "platform/process/posix_program_launcher.h"
#include "platform/serial/serial_port_posix.h"
#include "platform/x11/x11_support_window_bus.h"
#include "platform/x11/xtest_key_synthesizer.h"
#include "receiver/pulse_ir_device.h"
#include "receiver/serial_ir_device.h"

namespace velmora {

std::unique_ptr<IIrDevice> MakeIrDevice(std::function<IrDeviceChoice()> choice,
                                        const IrDeviceContext& context) {
  // The system's calls hold no state: one for every device.
  static PosixIrFileCalls calls;
  return std::make_unique<ChosenIrDevice>(
      choice, calls, [choice, context](IrDeviceKind kind) -> std::unique_ptr<IIrDevice> {
        const auto pulses = [&](PulseSource source) {
          return std::make_unique<PulseIrDevice>(source, std::make_unique<LircPulsePort>(calls),
                                                 choice, context);
        };
        switch (kind) {
          case IrDeviceKind::kKernel:
            return pulses(PulseSource::kKernel);
          case IrDeviceKind::kSampleStream:
            return pulses(PulseSource::kSampleStream);
          case IrDeviceKind::kCaptureFile:
            return pulses(PulseSource::kCaptureFile);
          case IrDeviceKind::kSerial:
            break;
        }
        return std::make_unique<SerialIrDevice>(std::make_unique<PosixSerialPort>(), choice,
                                                context);
      });
}

PlatformServices MakeSystemServices(const std::string& settingsPath) {
  PlatformServices services;
  // Stores the function, not a device, so no infrared device is made or opened here.
  services.MakeIrDevice = MakeIrDevice;
  services.Http = std::make_unique<CurlHttpTransport>();
  services.WindowBus = std::make_unique<X11SupportWindowBus>();
  services.Keys = std::make_unique<XTestKeySynthesizer>();
  services.Launcher = std::make_unique<PosixProgramLauncher>();
  services.Clock = std::make_unique<SystemClock>();
  services.LogClock = std::make_unique<LocaleLogClock>();
  services.Storage = std::make_unique<SettingsFileStorage>(settingsPath);
  // The file keeps the path in code page 932; the system takes file names in UTF-8.
  services.DevicePath = [](std::string_view serialDevice) { return Cp932ToUtf8(serialDevice); };
  return services;
}

}  // namespace velmora
