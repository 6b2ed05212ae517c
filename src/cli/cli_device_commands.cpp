// flash-led: the infrared device's LED flash test, as the receiver options dialog runs it.
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_reception.h"
#include "platform/serial_port_posix.h"
#include "platform/system_clock.h"
#include "receiver/device_link.h"

namespace velmora {
namespace {

int RunFlashLed(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {"device"}, {});
  if (!parsed.positionals.empty())
    throw CliError("flash-led takes no arguments");
  const auto snapshot = context.CurrentSettings();
  const AppSettings& settings = snapshot->App;
  const std::string device = SerialDevicePath(context, parsed.Value("device"));
  const std::string path = PortDevicePath(settings.COMPort, device);

  PosixSerialPort port;
  SystemClock clock;
  DeviceLink link(port, clock, [&device] { return device; });
  std::ostream& err = context.Err();
  bool clean = false;
  try {
    clean = link.MyComOpen(settings.COMPort);
  } catch (const SerialError& e) {
    err << "velmora-remote-cli: " << e.what() << "\n";
    if (device.empty()) {
      err << "(COMPort " << settings.COMPort << " is " << (path.empty() ? "no device" : path)
          << "; the SerialDevice setting or --device PATH names another)\n";
    }
    return 1;
  }
  if (!clean)
    err << "velmora-remote-cli: line errors were pending on " << path << "\n";
  try {
    // Like the dialog's test, under the port's own time-outs: a fresh port's reply read
    // takes what the device has answered during the pause before it.
    link.MyComLedFlash();
    link.MyComClose();
  } catch (const SerialError& e) {
    err << "velmora-remote-cli: " << e.what() << "\n";
    link.MyComClose();
    return 1;
  }
  context.Out() << "LED flash request sent to " << path << "\n";
  return 0;
}

}  // namespace

extern const CliCommand kCliFlashLed{
    "flash-led", "flash-led [--device PATH]", "flash the infrared device's LED (port test)",
    "Opens the infrared device's serial port, asks the device to flash its LED (again while\n"
    "it answers \"Y\") and closes the port. The port is /dev/ttyS(N-1) for the COMPort\n"
    "setting N, or the device the SerialDevice setting names; --device PATH overrides both\n"
    "(a serial device or the pseudo-terminal of velmora-irdevice-sim).\n"
    "Exits with 1 and the system's reason when the port cannot be opened (missing, in use,\n"
    "not a terminal) or the device vanishes during the test.\n",
    RunFlashLed};

}  // namespace velmora
