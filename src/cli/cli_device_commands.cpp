// flash-led and send: the infrared device used directly, while reception does not hold it.
#include <charconv>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

constexpr const char* kProgram = "velmora-remote-cli: ";

// Tells on standard error why the device could not be used; false when it could.
bool ReportDeviceTrouble(CliContext& context, const IrDeviceChoice& device,
                         const DeviceReport& report, bool busy, bool notOpened) {
  std::ostream& err = context.Err();
  // A warning alone is printed but does not count as trouble, so the command can still succeed.
  if (!report.Warning.empty())
    err << kProgram << report.Warning << "\n";
  // An error text is enough to fail, even when the outcome is neither busy nor a failed opening.
  if (!busy && !notOpened && report.Error.empty())
    return false;
  err << kProgram << report.Error << "\n";
  if (busy) {
    err << "The port is busy: reception (listen, or the desktop program with reception on) "
           "holds it; stop reception first.\n";
  } else if (notOpened && device.Path.empty()) {
    // Printed only when the choice carries no path, since the COMPort number then explains which
    // device was tried. With a path given, the user already knows the name.
    err << "(COMPort " << device.COMPort << " is "
        << (report.Device.empty() ? "no device" : report.Device)
        << "; the SerialDevice setting or --device PATH names another)\n";
  }
  return true;
}

// Two kinds of failure are kept apart: a refused request is thrown as CliError and ends with exit
// code 2, while trouble with the device itself is printed and returns 1.
int RunFlashLed(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {"device"}, {});
  if (!parsed.positionals.empty())
    throw CliError("flash-led takes no arguments");
  CoreSession& session = context.Session();
  // Without --device the value is an empty string, which leaves the choice to the settings.
  const IrDeviceChoice device = session.Devices().ConfiguredDevice(parsed.Value("device"));
  using Result = LedFlashOutcome::Result;
  // Like the dialog's test, under the port's own time-outs: a fresh port's reply read takes
  // what the device has answered during the pause before it.
  const LedFlashOutcome outcome = session.Devices().FlashLed(device);
  // Has to come before the trouble report, which would print the same error but end with exit code
  // 1.
  if (outcome.What == Result::kNotSupported)
    throw CliError(outcome.Error);
  if (ReportDeviceTrouble(context, device, outcome, outcome.What == Result::kPortBusy,
                          outcome.What == Result::kPortError))
    return 1;
  context.Out() << "LED flashed: the device on " << outcome.Device << " answered\n";
  return 0;
}

// The channel as the user counts it, 1 to `channels`.
int ParseChannel(const std::string& text, int channels) {
  // The whole text must be a number, so "2x" and an empty text are refused. The upper limit comes
  // from the device: with a single channel, "2" fails with "(1 to 1)".
  int channel = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), channel);
  if (error != std::errc() || end != text.data() + text.size() || channel < 1 ||
      channel > channels) {
    throw CliError("invalid channel: '" + text + "' (1 to " + std::to_string(channels) + ")");
  }
  return channel;
}

// Everything the user can get wrong is checked before anything is transmitted: the argument count,
// whether the device can transmit, the channel and then the row.
int RunSend(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {"channel", "device"}, {});
  if (parsed.positionals.size() != 1)
    throw CliError("send needs one ROW");
  CoreSession& session = context.Session();
  const IrDeviceChoice device = session.Devices().ConfiguredDevice(parsed.Value("device"));
  // Asked before the channel is parsed, because the number of channels sets the range that is
  // accepted.
  const IrDeviceCapabilities can = session.Devices().DeviceCapabilities(device);
  if (!can.CanTransmit)
    throw CliError("the " + can.Kind + " cannot transmit");
  // A missing --channel is parsed as "1" and so passes through the same check as a given one.
  const int channel = ParseChannel(parsed.Value("channel", "1"), can.Channels);
  const CommandPtr record = context.RecordAt(parsed.positionals[0]);
  // The label uses a copy of the record for its caption, converted from CP932 to UTF-8 for the
  // terminal. The transmission itself gets the record found above.
  const std::string label = "row " + parsed.positionals[0] + " (" +
                            Cp932ToUtf8(context.RowAt(parsed.positionals[0]).Caption) + ")";

  using Result = TransmitOutcome::Result;
  // The user counts channels from 1 and the transmission from 0, so channel 4 is passed as 3. The
  // messages keep the user's number.
  const TransmitOutcome outcome = session.Devices().Transmit(record, channel - 1, device);
  // These outcomes are refusals and end with exit code 2. Port trouble and success both fall
  // through to the report below, which tells them apart.
  switch (outcome.What) {
    case Result::kNoSignal:
      throw CliError(label + " holds no learned signal: nothing to send (learn it first)");
    case Result::kNotSupported:
    case Result::kNoSuchChannel:
      throw CliError(outcome.Error);
    default:
      break;
  }
  // Also catches an outcome that is neither of the two port results but carries an error text, so
  // "Sent" is printed only when no error was reported.
  if (ReportDeviceTrouble(context, device, outcome, outcome.What == Result::kPortBusy,
                          outcome.What == Result::kPortError))
    return 1;
  context.Out() << "Sent " << label << " on channel " << channel << " through " << outcome.Device
                << "\n";
  return 0;
}

}  // namespace

// The settings member is left at kRead, so flashing the LED does not declare that it saves the
// settings file.
extern const CliCommand kCliFlashLed{
    "flash-led", "flash-led [--device PATH]", "flash the infrared device's LED (port test)",
    "Opens the infrared device's serial port, asks the device to flash its LED (again while\n"
    "it answers \"Y\") and closes the port. The port is /dev/ttyS(N-1) for the COMPort\n"
    "setting N, or the device the SerialDevice setting names; --device PATH overrides both\n"
    "(a serial device or the pseudo-terminal of velmora-irdevice-sim).\n"
    "Exits with 1 and the system's reason when the port cannot be opened (missing, in use,\n"
    "not a terminal, a terminal in use), nothing answers the request (no device attached)\n"
    "or the device vanishes during the test; with 2, as a refused command,\n"
    "when the device has no LED (a kernel IR receiver /dev/lircN, a FIFO of its samples or a\n"
    "recording).\n",
    RunFlashLed};

// The synopsis is also parsed for shell completion: ROW offers the table's rows, "1-4" the choices
// 1, 2, 3 and 4, and PATH file names. A change of wording there changes what the shell offers,
// while the channel is still checked against the device at run time.
extern const CliCommand kCliSend{
    "send", "send ROW [--channel 1-4] [--device PATH]", "transmit a command's learned signal",
    "Opens the infrared device's serial port (as flash-led does) and has the device transmit\n"
    "the learned signal of the record at ROW (from 0) on its channel 1 to 4 (default 1), then\n"
    "closes the port: the device answers \"t\" with \"Y\", the channel with \"Y\" and the 240\n"
    "bytes with \"E\". Reception must be off: a port that listen or the desktop program holds\n"
    "is busy.\n"
    "A kernel IR device (/dev/lircN) that can send pulses sends the signal's frame in pulse\n"
    "mode with its carrier (38 kHz unless the signal says otherwise), on its one channel; only\n"
    "signals learned from such a receiver or a recording have a frame to send.\n"
    "Exit code 2 when the row holds no learned signal, the channel is out of range or the\n"
    "device cannot transmit (a receiver without a transmitter, a recording); 1 when the port\n"
    "cannot be opened (missing, busy), the device does not confirm the transmission within a\n"
    "second of each step, or the signal cannot be sent as pulses.\n",
    RunSend};

}  // namespace velmora
