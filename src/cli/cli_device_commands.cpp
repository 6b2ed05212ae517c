// flash-led and send: the infrared device used directly, while reception does not hold it.
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_reception.h"
#include "platform/cp932_codec.h"
#include "platform/serial_port_posix.h"
#include "platform/system_clock.h"
#include "receiver/device_link.h"

namespace velmora {
namespace {

// How long a transmit waits for each of the device's replies.
constexpr int kTransmitTimeoutMs = 1000;

// The infrared device's port as the receiver options dialog's test opens it: COMPort, the
// SerialDevice setting or --device.
class DevicePort {
 public:
  DevicePort(CliContext& context, const std::string& deviceOption)
      : context_(context),
        device_(SerialDevicePath(context, deviceOption)),
        link_(port_, clock_, [this] { return device_; }) {}
  DevicePort(const DevicePort&) = delete;
  DevicePort& operator=(const DevicePort&) = delete;

  // Opens the port; false, with the reason on standard error, when it cannot be opened.
  bool Open() {
    const int number = context_.CurrentSettings()->App.COMPort;
    std::ostream& err = context_.Err();
    try {
      if (!link_.MyComOpen(number))
        err << "velmora-remote-cli: line errors were pending on " << Path() << "\n";
      return true;
    } catch (const SerialPortBusyError& e) {
      err << "velmora-remote-cli: " << e.what() << "\n"
          << "The port is busy: reception (listen, or the desktop program with reception on) "
             "holds it; stop reception first.\n";
    } catch (const SerialError& e) {
      err << "velmora-remote-cli: " << e.what() << "\n";
      if (device_.empty()) {
        err << "(COMPort " << number << " is " << (Path().empty() ? "no device" : Path())
            << "; the SerialDevice setting or --device PATH names another)\n";
      }
    }
    return false;
  }

  // Runs `exchange` on the open port and closes it; false, with the reason on standard error,
  // when the device vanished meanwhile.
  template <typename Exchange>
  bool Run(Exchange exchange) {
    try {
      exchange(link_);
      link_.MyComClose();
      return true;
    } catch (const SerialError& e) {
      context_.Err() << "velmora-remote-cli: " << e.what() << "\n";
      link_.MyComClose();
      return false;
    }
  }

  std::string Path() const {
    return PortDevicePath(context_.CurrentSettings()->App.COMPort, device_);
  }

 private:
  CliContext& context_;
  std::string device_;
  PosixSerialPort port_;
  SystemClock clock_;
  DeviceLink link_;
};

int RunFlashLed(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {"device"}, {});
  if (!parsed.positionals.empty())
    throw CliError("flash-led takes no arguments");
  DevicePort device(context, parsed.Value("device"));
  // Like the dialog's test, under the port's own time-outs: a fresh port's reply read takes
  // what the device has answered during the pause before it.
  if (!device.Open() || !device.Run([](DeviceLink& link) { link.MyComLedFlash(); }))
    return 1;
  context.Out() << "LED flash request sent to " << device.Path() << "\n";
  return 0;
}

int RunSend(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {"channel", "device"}, {});
  if (parsed.positionals.size() != 1)
    throw CliError("send needs one ROW");
  const std::string channelText = parsed.Value("channel", "1");
  if (channelText.size() != 1 || channelText[0] < '1' || channelText[0] > '4')
    throw CliError("invalid channel: '" + channelText + "' (1 to 4)");
  const int channel = channelText[0] - '0';
  const TVelmoraCommands record = context.RowAt(parsed.positionals[0]);
  const RemoteDataBlock data = record.RemoteData;
  const std::string label =
      "row " + parsed.positionals[0] + " (" + Cp932ToUtf8(record.Caption) + ")";
  if (!record.HasLearnedSignal())
    throw CliError(label + " holds no learned signal: nothing to send (learn it first)");

  DevicePort device(context, parsed.Value("device"));
  if (!device.Open())
    return 1;
  bool confirmed = false;
  const bool ran = device.Run([&](DeviceLink& link) {
    link.MyComSetTimeOut(kTransmitTimeoutMs);
    confirmed = link.MyComTransmit(channel - 1, data);
  });
  if (!ran)
    return 1;
  if (!confirmed) {
    context.Err() << "velmora-remote-cli: the device on " << device.Path()
                  << " did not confirm the transmission (each step waits "
                  << kTransmitTimeoutMs / 1000 << " second for its reply)\n";
    return 1;
  }
  context.Out() << "Sent " << label << " on channel " << channel << " through " << device.Path()
                << "\n";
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

extern const CliCommand kCliSend{
    "send", "send ROW [--channel 1-4] [--device PATH]", "transmit a command's learned signal",
    "Opens the infrared device's serial port (as flash-led does) and has the device transmit\n"
    "the learned signal of the record at ROW (from 0) on its channel 1 to 4 (default 1), then\n"
    "closes the port: the device answers \"t\" with \"Y\", the channel with \"Y\" and the 240\n"
    "bytes with \"E\". Reception must be off: a port that listen or the desktop program holds\n"
    "is busy.\n"
    "Exit code 2 when the row holds no learned signal or the channel is out of range; 1 when\n"
    "the port cannot be opened (missing, busy) or the device does not confirm the\n"
    "transmission within a second of each step.\n",
    RunSend};

}  // namespace velmora
